/*
 * Appends the text piece by piece with numbers from a fixed seed, so equal sizes give identical
 * bytes.
 */
#include "bench/online/json/reply_document.h"

#include <string>

std::string makeReplyDocument(size_t minBytes) {
    std::string doc = R"({"loginstatus":"LOGGED_IN","restattempts":5,"usererror":"","returnurl":)"
                      R"("https://support.example.org/support/viewtopic.php?t=1","notif_icon":1,)"
                      R"("board_disable":0,"notifications":[)";
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The lowest bit of this generator merely alternates, so the low eight are dropped before
        // next() % 2.
        return (seed >> 8) & 0xFFFF;
    };
    // Tested between whole items, so the last may overshoot; 0 gives an empty list.
    for (int i = 0; minBytes > doc.size(); ++i) {
        if (i > 0)
            doc += ',';
        doc += R"({"id":)" + std::to_string(100000 + i);
        // Raw strings keep \" and \n as two characters, escapes for the parser to decode.
        doc +=
            R"(,"topic":"Réponse à « Jingle )" + std::to_string(next() % 500) + R"( » – \"cart\" wall\n",)";
        doc += R"("author":"user_)" + std::to_string(next() % 1000) + R"(","unread":)";
        doc += (next() % 2) ? "true" : "false";
        doc += R"(,"parent":null,"time":)" + std::to_string(1700000000 + next());
        doc += R"(,"tags":["news","update",)" + std::to_string(next() % 10) + "]}";
    }
    doc += "]}";
    return doc;
}
