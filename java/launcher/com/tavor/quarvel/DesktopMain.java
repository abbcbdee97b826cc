package com.tavor.quarvel;

/**
 * Runs the game inside a Java VM, as a phone's application does: loading the native library runs its
 * JNI_OnLoad, then the desktop host's frame loop runs on this thread, taking the same options as quarvel.
 */
public final class DesktopMain {
    private DesktopMain() {}

    static native int runHost(String[] args);

    /** The host's exit status; the library is found on java.library.path. */
    public static int run(String[] args) {
        System.loadLibrary("quarvel");
        return runHost(args);
    }

    public static void main(String[] args) {
        System.exit(run(args));
    }
}
