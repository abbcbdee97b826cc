package com.tavor.jniutil;

import java.io.File;
import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;

/**
 * The Java end of the bridge. The game calls {@link #call} with one record on its GL thread; Java code calls
 * back into the game with {@link #callback}. On a desktop there is no ad network: the ad service (type 2)
 * keeps the state a phone's SDK would show (the banner, the full-screen ads), logs one line per request,
 * and opens links in the desktop's browser.
 */
public class JniManage {
    public static final int AD_SERVICE = 2;
    public static final int SHOW_INSERT = 1;
    public static final int SHOW_BANNER = 2;
    public static final int CLOSE_BANNER = 3;
    public static final int OPEN_URL = 4;

    private static volatile JniManage instance = new JniManage();

    private String bannerUnit; // null while no banner is up
    private int insertCount;

    /** The bridge object the native side asks for on every call. */
    public static JniManage getInstance() {
        return instance;
    }

    /** Puts another bridge in place (a phone port's, or a test's). */
    public static void setInstance(JniManage bridge) {
        instance = bridge;
    }

    /** Into the game: the answer of the service registered for {@code type}, a default record for none. */
    public static native JNI_DATA callback(int type, int cmd, boolean bool1, boolean bool2, boolean bool3,
            boolean bool4, boolean bool5, int int1, int int2, int int3, int int4, int int5, String str1,
            String str2, String str3, String str4, String str5);

    /** From the game. The answer carries the ad state: bool1 banner up, int1 full-screen ads, str1 unit. */
    public synchronized JNI_DATA call(int type, int cmd, boolean bool1, boolean bool2, boolean bool3,
            boolean bool4, boolean bool5, int int1, int int2, int int3, int int4, int int5, String str1,
            String str2, String str3, String str4, String str5) {
        JNI_DATA answer = new JNI_DATA();
        answer.type = type;
        answer.cmd = cmd;
        if (type != AD_SERVICE) {
            log("no service of type " + type + " (cmd " + cmd + ")");
            return answer;
        }
        String text = str1 == null ? "" : str1;
        switch (cmd) {
            case SHOW_INSERT:
                insertCount++;
                log("show full-screen ad " + text + " (" + insertCount + " so far)");
                break;
            case SHOW_BANNER:
                bannerUnit = text;
                log("show banner " + text);
                break;
            case CLOSE_BANNER:
                log(bannerUnit == null ? "close banner (none up)" : "close banner " + bannerUnit);
                bannerUnit = null;
                break;
            case OPEN_URL:
                log("open link: " + openUrl(text));
                break;
            default:
                log("unknown ad command " + cmd);
                break;
        }
        answer.bool1 = bannerUnit != null;
        answer.int1 = insertCount;
        answer.str1 = bannerUnit == null ? "" : bannerUnit;
        return answer;
    }

    public synchronized String bannerUnit() {
        return bannerUnit;
    }

    public synchronized int insertCount() {
        return insertCount;
    }

    /**
     * Only web links, and never through a shell: the URL is one argument of the opener, which is the
     * desktop's xdg-open (or the program named by the property quarvel.opener). Says what happened.
     */
    static String openUrl(String url) {
        URI uri;
        try {
            uri = new URI(url);
        } catch (URISyntaxException e) {
            return "refused, not a URL";
        }
        String scheme = uri.getScheme() == null ? "" : uri.getScheme().toLowerCase();
        if (!scheme.equals("http") && !scheme.equals("https") || uri.getHost() == null) {
            return "refused, not a web link";
        }
        String opener = findOpener();
        if (opener == null) {
            return "no browser here (" + uri.getHost() + ")";
        }
        try {
            new ProcessBuilder(opener, uri.toASCIIString()).inheritIO().start();
            return "opened " + uri.getHost();
        } catch (IOException e) {
            return "could not start " + opener;
        }
    }

    private static String findOpener() {
        String named = System.getProperty("quarvel.opener");
        if (named != null) {
            return named.isEmpty() ? null : named;
        }
        String path = System.getenv("PATH");
        if (path == null) {
            return null;
        }
        for (String dir : path.split(File.pathSeparator)) {
            File candidate = new File(dir.isEmpty() ? "." : dir, "xdg-open");
            if (!dir.isEmpty() && candidate.canExecute()) {
                return candidate.getPath();
            }
        }
        return null;
    }

    protected static void log(String line) {
        System.err.println("[java ads] " + line);
    }
}
