// The host's sign that the game stands still while the window is in the background: the last frame the
// game drew, dimmed, with "Paused" over it in the game's own font. The frame is kept in a texture of the
// host's own, so it can be drawn again whenever the window needs its picture while frames are stopped.
#pragma once

class PausedFrame {
public:
    PausedFrame() = default;
    PausedFrame(const PausedFrame&) = delete;
    PausedFrame& operator=(const PausedFrame&) = delete;

    // Copies what the surface holds now, inside the viewport (the game's picture, without the bars); the
    // frame's batches are flushed first, by the loop.
    void keep();
    // Draws the kept frame dimmed, the word over it; with nothing kept, the word on black. The loop calls
    // it with no batch pending, and tells the renderer afterwards that the surface no longer shows the
    // game's last frame.
    void draw();
    // Gives the texture back; while the GL context still lives.
    void release();

    static constexpr const char* WORD = "Paused";
    // How much of each colour the dimmed frame keeps, in 256ths.
    static constexpr int DIM = 90;

private:
    unsigned int texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool kept_ = false;
};
