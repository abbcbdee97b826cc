// Whoever wants the text typed into the text-entry layer (KeyBoard). Only the return key must be handled.
#pragma once

#include <string>

class KeyBoardObserver {
public:
    virtual ~KeyBoardObserver() = default;
    virtual void startEdit(std::string& text) { (void)text; }
    virtual void endEdit(std::string& text) { (void)text; }
    virtual void textChange(std::string& text, std::string& change) {
        (void)text;
        (void)change;
    }
    virtual void editReturn(std::string& text) = 0;
};
