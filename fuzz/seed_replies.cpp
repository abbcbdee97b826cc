// Seeds for fuzz_replies: for each command (the first byte), good replies of every kind it takes, and
// replies cut short, with lying counts, or without the prefix.
#include <string>
#include <vector>

#include "SeedFolder.h"
#include "data/OutputStream.h"
#include "data/ZBase64.h"

namespace {

// Builds a reply in the form the game gets: the command number and the payload in one stream, all
// of it in base64, and "data=" in plain text before that.
std::string reply(const int cmd, const OutputStream& payload) {
    OutputStream whole;
    whole.writeInt(cmd);
    // The payload is copied out of its own stream and appended without a length, so a payload with
    // a false count stays false in the reply.
    std::string bytes(static_cast<size_t>(payload.getSize()), '\0');
    payload.getBuf(bytes.data(), static_cast<unsigned>(bytes.size()));
    whole.writeBuf(bytes.data(), static_cast<int>(bytes.size()));
    std::string all(static_cast<size_t>(whole.getSize()), '\0');
    whole.getBuf(all.data(), static_cast<unsigned>(all.size()));
    return "data=" +
           ZBase64::Encode(reinterpret_cast<const unsigned char*>(all.data()), static_cast<int>(all.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const SeedFolder seeds(argc, argv);
    // The commands' order in the target: user, ad, rate, share, note, daily.
    std::vector<std::pair<char, std::string>> inputs;

    OutputStream account;
    account.writeUTF("Zq81-account");
    // The first number picks the command in the target's order above; the 101 is the number inside
    // the reply. The two are independent.
    inputs.push_back({0, reply(101, account)});
    OutputStream login;
    login.writeInt(1800);
    login.writeInt(0);
    inputs.push_back({0, reply(102, login)});

    OutputStream ad;
    ad.writeUTF("banner-unit");
    // Six numbers follow the first unit and four the second, as many as the server's ad settings
    // hold for banner and interstitial.
    for (const int b : {1, 2, 3, 4, 5, 200}) {
        ad.writeChar(b);
    }
    ad.writeUTF("insert-unit");
    for (const int b : {1, 2, 3, 255}) {
        ad.writeChar(b);
    }
    inputs.push_back({1, reply(101, ad)});

    OutputStream notes;
    // The count has to match the loop below, which writes notes 11, 12 and 13.
    notes.writeInt(3);
    for (int id = 11; id <= 13; ++id) {
        notes.writeInt(id);
        notes.writeUTF("note " + std::to_string(id));
    }
    inputs.push_back({4, reply(101, notes)});
    OutputStream lying;
    // Claims two billion notes but holds one, so a reader that trusts the count runs out of data
    // after the first.
    lying.writeInt(2000000000);
    lying.writeInt(11);
    lying.writeUTF("one");
    inputs.push_back({4, reply(101, lying)});
    OutputStream cut;
    cut.writeInt(1);
    cut.writeInt(11);
    // Stands where the note's text would begin: a length of 3000 with no bytes after it.
    cut.writeShort(3000);
    inputs.push_back({4, reply(101, cut)});

    OutputStream standings;
    standings.writeInt(0);
    standings.writeInt(900);
    standings.writeInt(2);
    standings.writeInt(17);
    standings.writeChar(2);
    // The two rows differ in the name alone, and the second name holds markup characters.
    for (const char* const name : {"Grace", "Ada <b>"}) {
        standings.writeInt(1);
        standings.writeUTF(name);
        standings.writeInt(900);
        standings.writeBool(0);
    }
    inputs.push_back({5, reply(101, standings)});

    inputs.push_back({2, reply(101, account)});
    inputs.push_back({3, reply(7, OutputStream())});
    // The last three are broken as text: one lacks the prefix, one has three base64 characters
    // where a group needs four, and one has a `*`, which is not in the alphabet.
    inputs.push_back({4, "AAAAZQ=="});
    inputs.push_back({1, "data=AAA"});
    inputs.push_back({0, "data=AA*AZQ=="});

    int n = 0;
    for (const auto& [command, body] : inputs) {
        // The command goes in as a byte of that value, not as a digit; the count form of the
        // constructor keeps it even when it is 0.
        seeds.write("seed-" + std::to_string(n++), std::string(1, command) + body);
    }
    return 0;
}
