package com.tavor.jniutil;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;

/** Calls back into the game from several Java threads at once, counting answers that are not as expected. */
public final class CallbackThreads {
    private static final List<Thread> threads = new ArrayList<>();
    private static final AtomicInteger wrong = new AtomicInteger();
    private static final AtomicInteger made = new AtomicInteger();
    private static CountDownLatch started;

    private CallbackThreads() {}

    /** Starts the threads and returns once each is calling. */
    public static void start(int count, int calls) throws InterruptedException {
        wrong.set(0);
        made.set(0);
        threads.clear();
        started = new CountDownLatch(count);
        for (int t = 0; t < count; t++) {
            final int id = t;
            Thread thread = new Thread(() -> {
                started.countDown();
                for (int i = 0; i < calls; i++) {
                    // Type 2 is the ad service, 7 nobody: both answer a record of defaults.
                    int type = (i % 2 == 0) ? 2 : 7;
                    JNI_DATA answer = JniManage.callback(type, i, true, false, true, false, true, id, i, 3, 4, 5,
                            "thread " + id, null, "x", "", "y");
                    made.incrementAndGet();
                    if (answer == null || answer.type != 0 || answer.cmd != 0 || answer.int1 != 0
                            || answer.bool1 || !"".equals(answer.str1) || !"".equals(answer.str5)) {
                        wrong.incrementAndGet();
                    }
                }
            });
            threads.add(thread);
            thread.start();
        }
        started.await();
    }

    /** Waits for the threads; the number of wrong answers, or -1 when a call was lost. */
    public static int join(int expectedCalls) throws InterruptedException {
        for (Thread thread : threads) {
            thread.join();
        }
        return made.get() == expectedCalls ? wrong.get() : -1;
    }
}
