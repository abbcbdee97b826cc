// What an account carries may look like: the id the command server hands out and the name shown on the
// daily board. The game (UserDB) and the server (its validation of requests) hold both to this one rule.
#pragma once

#include <cstddef>
#include <string>

class AccountRule {
public:
    AccountRule() = delete;

    // The shape of the ids the server makes: 32 lowercase hex digits.
    static bool isAccountID(const std::string& id);
    // A name every screen and page can show as it is: 3 to 16 of A-Z a-z 0-9, space, '-', '_' and '.', with
    // no space at either end and never two in a row.
    static bool isPlayerName(const std::string& name);

    static constexpr std::size_t ID_LENGTH = 32;
    static constexpr std::size_t NAME_SHORTEST = 3;
    static constexpr std::size_t NAME_LONGEST = 16;
};
