// The transport to the command server: the GL thread queues packages and takes one reply per frame; they are
// posted in queue order and the replies queued. On the desktop one worker thread posts them over libcurl; in
// the browser, which gives the page no threads, the browser's fetch runs them off the frame and its event
// loop carries each step. Both go through the same steps below (which package next, what a reply means, the
// back-off), so no frame ever waits for the network. Used by the commands (CmdBase) and the host's frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CmdListener;
struct HttpOutcome;
struct HttpTransfer;
class NetClock;
class OutputStream;
class PKG;

class HttpManager {
public:
    HttpManager() = delete;

    // Starts the worker (in the page: lets transfers start); does nothing while it runs.
    static void init();
    static void addCmdListener(CmdListener* listener);
    // Queues a copy of the body's bytes for `url`; returns at once.
    static void send(const std::string& url, int cmd, const OutputStream& body);
    // Once per frame on the GL thread: hands at most one reply to the listener.
    static void httpRecvRun();
    // Stops the worker, aborting a transfer under way (in the page: its answer is ignored), and frees every
    // queued package, so that the process ends with no thread inside libcurl. Safe to call twice; init may
    // start the worker again.
    static void shutdown();
    // Has shutdown run at exit; the first init or send asks for it.
    static void hookExit();

    static std::string PKGTOBASE64(const PKG* pkg);
    // Null when the text decodes to fewer than the 4 bytes of the command number.
    static PKG* BASE64TOPKG(const std::string& text);
    // A whole reply body as the worker takes it: "data=" and base64, else null (logged). The URL is empty.
    static PKG* parseReply(const std::string& body, const std::string& url);

    // The clock of the back-off (not owned; nullptr: the steady clock). Set while the worker is stopped.
    static void setClock(NetClock* clock);
    // Wakes the worker to look at its clock again; a clock that moves by itself calls it after each move.
    static void wakeWorker();
    // Time-outs of one transfer, in milliseconds. Set while the worker is stopped.
    static void setTimeouts(long connectMs, long transferMs);
    // Transfers tried since init, delivered or not.
    static int transfers() { return transferCount.load(); }
    // The wait after the last failed transfer, in seconds; 0 once one is delivered.
    static double backOffSeconds() { return backOffWait.load(); }
    // Packages waiting to be sent, and replies waiting for a frame.
    static size_t sendQueued();
    static size_t recvQueued();

    // A server that is down is tried again after these waits, doubling from the first to the last.
    static constexpr double FIRST_BACK_OFF = 0.5;
    static constexpr double MAX_BACK_OFF = 60.0;
    // Longer reply bodies are dropped: no reply of the game comes near it.
    static constexpr size_t MAX_REPLY = 1 << 20;
    static constexpr long CONNECT_TIMEOUT_MS = 10 * 1000;
    static constexpr long TRANSFER_TIMEOUT_MS = 300 * 1000;

    // Set once, not owned.
    static CmdListener* cmdListener;
    // Oldest first; both own their packages. sendList is guarded by lock_send, recvList by lock_recv.
    static std::deque<PKG*> sendList;
    static std::deque<PKG*> recvList;
    static std::thread connectHreadID;
    // Held by the worker around each transfer; the GL thread never takes it.
    static std::mutex lock_net;
    static std::mutex lock_send;
    static std::mutex lock_recv;

private:
    // The steps both drivers take. The first package of the send queue as a transfer (counted as tried).
    static HttpTransfer transferOf(const PKG* first);
    // What came of the first package's transfer: delivered, it leaves the queue and its reply is queued;
    // not, it stays first and every later one waits behind it. The seconds to wait before the next try, 0
    // after a delivery.
    static double finishTransfer(const HttpTransfer& transfer, const HttpOutcome& outcome);
    // Queues the reply's package; without one, an HTTP error status goes to the request's command instead.
    static void takeReply(const HttpTransfer& transfer, const HttpOutcome& outcome);

#ifdef __EMSCRIPTEN__
    // The page's driver: starts the next transfer unless one runs, a back-off waits or the queue is empty.
    static void startNext();
    static void fetched(unsigned ticket, const HttpOutcome& outcome);
    static void backOffEnded(void* unused);
#else
    static void connectRun();
    // Sleeps the back-off after a failure; false when the worker is being stopped.
    static bool backOff(double seconds);
#endif

    // Signalled by send and shutdown; waited on with lock_send.
    static std::condition_variable sendReady;
    static std::atomic<bool> stopping;
    static std::atomic<int> transferCount;
    static std::atomic<double> backOffWait;
    static NetClock* clock;
    static long connectTimeoutMs;
    static long transferTimeoutMs;
};
