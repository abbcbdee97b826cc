package com.tavor.marnwick.jniutil;

/** The bridge's bare call-back: the native side only says that it was reached. */
public final class JniUtil {
    private JniUtil() {}

    public static native void callbackJni();
}
