package com.tavor.jniutil;

import java.util.ArrayList;
import java.util.List;

/**
 * A test double of the bridge: records every record the game sends, prints each as one line
 * "jni-record type=T cmd=C str1=S" on stdout, and answers with the real desktop bridge's answer.
 */
public class RecordingJniManage extends JniManage {
    private final List<String> records = new ArrayList<>();

    @Override
    public synchronized JNI_DATA call(int type, int cmd, boolean bool1, boolean bool2, boolean bool3,
            boolean bool4, boolean bool5, int int1, int int2, int int3, int int4, int int5, String str1,
            String str2, String str3, String str4, String str5) {
        String line = "jni-record type=" + type + " cmd=" + cmd + " str1=" + str1;
        records.add(line);
        System.out.println(line);
        System.out.flush();
        return super.call(type, cmd, bool1, bool2, bool3, bool4, bool5, int1, int2, int3, int4, int5, str1,
                str2, str3, str4, str5);
    }

    public synchronized List<String> records() {
        return new ArrayList<>(records);
    }

    /** The launcher with this double in place of the bridge. */
    public static void main(String[] args) {
        setInstance(new RecordingJniManage());
        System.exit(com.tavor.quarvel.DesktopMain.run(args));
    }
}
