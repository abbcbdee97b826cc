// What a screen implements to hear from its widgets. Every widget calls callBack with itself as the source;
// the screen tells its widgets apart by comparing that pointer with its own.
#pragma once

class OuiBase;

class OuiListener {
public:
    virtual void callBack(OuiBase* source) = 0;

protected:
    OuiListener() = default;
    OuiListener(const OuiListener&) = default;
    OuiListener& operator=(const OuiListener&) = default;
    // Screens are deleted as layers, never as listeners, so the destructor stays out of reach here.
    ~OuiListener() = default;
};
