package com.tavor.jniutil;

/** The one record both sides of the bridge exchange; the native side reads and writes these fields by name. */
public class JNI_DATA {
    public int type;
    public int cmd;
    public int int1;
    public int int2;
    public int int3;
    public int int4;
    public int int5;
    public boolean bool1;
    public boolean bool2;
    public boolean bool3;
    public boolean bool4;
    public boolean bool5;
    public String str1 = "";
    public String str2 = "";
    public String str3 = "";
    public String str4 = "";
    public String str5 = "";

    public JNI_DATA() {}

    @Override
    public String toString() {
        return "type=" + type + " cmd=" + cmd + " int=" + int1 + "," + int2 + "," + int3 + "," + int4 + ","
                + int5 + " bool=" + bool1 + "," + bool2 + "," + bool3 + "," + bool4 + "," + bool5 + " str1="
                + str1;
    }
}
