/*
 * Copies the payload into a heap buffer the package owns; null or empty input leaves data null and
 * len 0.
 */
#include "net/PKG.h"

#include <cstring>
#include <utility>

PKG::PKG(std::string url_, const int32_t cmd_, const char* const bytes, const int len_)
    : url(std::move(url_)), cmd(cmd_) {
    if (bytes && len_ > 0) {
        data = new char[static_cast<size_t>(len_)];
        std::memcpy(data, bytes, static_cast<size_t>(len_));
        len = len_;
    }
}

PKG::~PKG() {
    delete[] data;
}
