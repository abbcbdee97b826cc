// The PostgreSQL back end's wire, through libpq: one connection that opens itself again after the database
// dropped it, its prepared statements and transactions, and what the database answers, read with care.
#pragma once

#include <libpq-fe.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Store.h"

namespace server::postgres {

// The connection was lost (or could not be made): the statement may be tried again on a fresh one. Until
// one is made, no request can be served: the exchange answers 503, as the health check does.
struct Lost : StoreUnavailable {
    using StoreUnavailable::StoreUnavailable;
};

// A statement's value: text, or bytes sent as they are.
struct Param {
    std::string value;
    bool binary = false;
};

inline Param bytes(std::string value) {
    return Param{std::move(value), true};
}
inline Param number(const std::int64_t value) {
    return Param{std::to_string(value), false};
}
inline Param text(std::string value) {
    return Param{std::move(value), false};
}

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(result_); }
    // Rows a write changed.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    std::string text(const int row, const int column) const {
        check(row, column);
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<size_t>(PQgetlength(result_, row, column)));
    }
    // What the database answered is read as carefully as anything else from outside.
    std::int64_t integer(const int row, const int column) const {
        const std::string value = text(row, column);
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || errno != 0 || *end != '\0') {
            throw StoreError("the database answered a number that is none");
        }
        return n;
    }

private:
    void check(const int row, const int column) const {
        if (row < 0 || row >= PQntuples(result_) || column < 0 || column >= PQnfields(result_)) {
            throw StoreError("the database answered fewer values than asked");
        }
    }

    PGresult* result_;
};

class Connection {
public:
    explicit Connection(const std::string& uri) : uri_(uri) {}
    ~Connection() {
        if (conn_) {
            PQfinish(conn_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects when not connected; true when that was a connection the database had dropped (or that
    // failed) made again. Throws Lost.
    bool open() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
            return false;
        }
        const bool again = conn_ != nullptr;
        if (conn_) {
            PQfinish(conn_);
        }
        prepared_.clear();
        // Defaults the URI may override (its values come after these). A database host that vanished must not
        // hold a request for long: a connection to it fails once what was sent stays unacknowledged for 4 s
        // (a long statement is no unacknowledged data, and is not cut), an idle one within 9 s, and a new one
        // gives up on each host named after 3 s. A request caught by it then waits 7 s at most, less than
        // the 10 s by which the front closes the other connections its thread serves. Every request may
        // write (a log-in marks the account seen), so of several hosts only the one that takes writes will
        // do.
        const char* const keywords[] = {
            "connect_timeout",  "tcp_user_timeout",     "keepalives_idle", "keepalives_interval",
            "keepalives_count", "target_session_attrs", "dbname",          nullptr};
        const char* const values[] = {"3", "4000", "5", "2", "2", "read-write", uri_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = conn_ ? firstLine(PQerrorMessage(conn_)) : "out of memory";
            throw Lost("cannot connect: " + message);
        }
        PQsetClientEncoding(conn_, "UTF8");
        // "already exists, skipping" and the like: nothing an operator needs on every start.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        return again;
    }

    // Runs one statement without values (and possibly several of them in one text).
    void execute(const char* sql) { finish(PQexec(conn_, sql)); }

    // Runs a statement with its values, prepared once per connection under `name`.
    Result run(const char* name, const char* sql, const std::vector<Param>& params) {
        if (prepared_.count(name) == 0) {
            finish(PQprepare(conn_, name, sql, static_cast<int>(params.size()), nullptr));
            prepared_.insert(name);
        }
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Param& param : params) {
            values.push_back(param.value.c_str());
            lengths.push_back(static_cast<int>(param.value.size()));
            formats.push_back(param.binary ? 1 : 0);
        }
        return finish(PQexecPrepared(conn_, name, static_cast<int>(params.size()), values.data(),
                                     lengths.data(), formats.data(), 0));
    }

    // Runs `job` in one transaction; rolls it back when the job throws.
    template <typename Job>
    void transaction(Job&& job) {
        execute("BEGIN");
        try {
            job();
            execute("COMMIT");
        } catch (...) {
            if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
                PQclear(PQexec(conn_, "ROLLBACK"));
            }
            throw;
        }
    }

    std::mutex mutex;

private:
    static std::string firstLine(const char* message) {
        std::string line = message ? message : "";
        const size_t end = line.find('\n');
        return end == std::string::npos ? line : line.substr(0, end);
    }

    Result finish(PGresult* result) {
        Result owned(result);
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return owned;
        }
        const std::string message = firstLine(PQerrorMessage(conn_));
        const char* const state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        sqlState = state ? state : "";
        // A connection error (class 08) or the server going down (57P01 to 57P03) may arrive while libpq
        // still counts the connection good: it is dropped, so that the next use opens a fresh one.
        if (PQstatus(conn_) != CONNECTION_OK || sqlState.rfind("08", 0) == 0 ||
            sqlState.rfind("57P0", 0) == 0) {
            PQfinish(conn_);
            conn_ = nullptr;
            prepared_.clear();
            throw Lost("the connection was lost: " + message);
        }
        throw StoreError("a statement failed: " + message);
    }

public:
    // The error code of the last failed statement.
    std::string sqlState;

private:
    std::string uri_;
    PGconn* conn_ = nullptr;
    std::unordered_set<std::string> prepared_;
};

}  // namespace server::postgres
