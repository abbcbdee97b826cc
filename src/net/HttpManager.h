// The transport to the command server: the GL thread queues packages and takes one reply per frame; one
// worker thread posts them in queue order over HTTP (libcurl) and queues the replies. No frame ever waits
// for the network. Used by the commands (CmdBase) and the host layer's frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CmdListener;
class NetClock;
class OutputStream;
class PKG;

class HttpManager {
public:
    HttpManager() = delete;

    // Starts the worker; does nothing while it runs.
    static void init();
    static void addCmdListener(CmdListener* listener);
    // Queues a copy of the body's bytes for `url`; returns at once.
    static void send(const std::string& url, int cmd, const OutputStream& body);
    // Once per frame on the GL thread: hands at most one reply to the listener.
    static void httpRecvRun();
    // Stops the worker, aborting a transfer under way, and frees every queued package, so that the process
    // ends with no thread inside libcurl. Safe to call twice; init may start the worker again.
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
    struct Reply;

    static void connectRun();
    // True when the server took the request (whatever it answered); false to try again later.
    static bool sendHandler(const PKG* pkg);
    static size_t connectCallback(char* bytes, size_t size, size_t count, void* reply);
    static int abortCallback(void* unused, long long, long long, long long, long long);
    // Queues the reply's package; without one, an HTTP error status goes to the request's command instead.
    static void takeReply(const Reply& reply);
    // Sleeps the back-off after a failure; false when the worker is being stopped.
    static bool backOff(double seconds);

    // Signalled by send and shutdown; waited on with lock_send.
    static std::condition_variable sendReady;
    static std::atomic<bool> stopping;
    static std::atomic<int> transferCount;
    static NetClock* clock;
    static long connectTimeoutMs;
    static long transferTimeoutMs;
};
