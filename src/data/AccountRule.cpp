/*
 * Both checks compare each byte with literal ASCII ranges, so the result does not depend on the
 * locale.
 */
#include "data/AccountRule.h"

bool AccountRule::isAccountID(const std::string& id) {
    if (id.size() != ID_LENGTH) {
        return false;
    }
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

bool AccountRule::isPlayerName(const std::string& name) {
    // The length test must come first: front() and back() are undefined on an empty string.
    if (name.size() < NAME_SHORTEST || name.size() > NAME_LONGEST || name.front() == ' ' ||
        name.back() == ' ') {
        return false;
    }
    char before = '\0';
    for (const char c : name) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == ' ' || c == '-' || c == '_' || c == '.';
        // With "a  b", the second space finds the first in `before` and is refused.
        if (!safe || (c == ' ' && before == ' ')) {
            return false;
        }
        before = c;
    }
    return true;
}
