Filled rectangles: the corner colours, interpolated.

[VERTEX]
uniform mat4 u_PMW;
attribute vec4 a_Position;
attribute vec4 a_Color;
varying lowp vec4 v_Color;

void main() {
    gl_Position = u_PMW * a_Position;
    v_Color = a_Color;
}
[/VERTEX]

[FRAGMENT]
varying lowp vec4 v_Color;

void main() {
    gl_FragColor = v_Color;
}
[/FRAGMENT]
