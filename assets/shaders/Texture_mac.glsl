Images and glyphs: the texture on unit 0 times the corner colours.

[VERTEX]
uniform mat4 u_PMW;
attribute vec4 a_Position;
attribute vec2 a_Coord;
attribute vec4 a_Color;
varying mediump vec2 v_Coord;
varying lowp vec4 v_Color;

void main() {
    gl_Position = u_PMW * a_Position;
    v_Coord = a_Coord;
    v_Color = a_Color;
}
[/VERTEX]

[FRAGMENT]
uniform sampler2D u_Texture;
varying mediump vec2 v_Coord;
varying lowp vec4 v_Color;

void main() {
    gl_FragColor = v_Color * texture2D(u_Texture, v_Coord);
}
[/FRAGMENT]
