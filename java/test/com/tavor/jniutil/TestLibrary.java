package com.tavor.jniutil;

/** Loads the game's library for a test that started the VM itself, so that the real JNI_OnLoad runs. */
public final class TestLibrary {
    private TestLibrary() {}

    public static void load() {
        System.loadLibrary("quarvel");
    }
}
