// The names the test chat server takes, over real loopback connections: of
// a bounded length, without separators or characters that cannot be seen,
// in NFC, and none that looks like a name present or bound.

#include "chat_server_fixture.h"

#include "chatserver/ChatServer.h"
#include "support/NameSamples.h"
#include "support/test_env.h"

#include <string>

using vx::test::ChatServer;
using vx::test::wait_until;
using Client = vx::test::ChatClient;

namespace {

constexpr int kWaitMs = vx::test::chatWaitMs;

QString from_code_point(char32_t codePoint) {
    // A lone surrogate as the one unit it is; QString::fromUcs4 would replace it.
    return codePoint > 0xFFFF ? QString::fromUcs4(&codePoint, 1) : QString(QChar(static_cast<char16_t>(codePoint)));
}

/// Sends a LOGIN as `name` and waits for the ERROR it gets.
bool refused(Client& client, const QString& name, const QString& password = QString()) {
    const size_t errors = client.server_errors().size();
    client.send_login(name, password);
    return wait_until([&] { return client.server_errors().size() == errors + 1; }, kWaitMs);
}

}  // namespace

class ServerNamesTest : public vx::test::ChatServerTest {};

TEST_F(ServerNamesTest, NamesWithUnfitCharactersAreRefusedAndShownEscaped) {
    Client c;
    ASSERT_TRUE(c.open(server->url()));
    // Printable ASCII shows as it is in the quoted name, everything else a
    // name may not hold escaped.
    const struct {
        char32_t character;
        const char* shown;
        const char* named;
    } cases[] = {
        {0x000A, "group1:a\\u{000A}b", "<control-000A>"},
        {0x0000, "group1:a\\u{0000}b", "<control-0000>"},
        {0x007F, "group1:a\\u{007F}b", "<control-007F>"},
        {0x0085, "group1:a\\u{0085}b", "<control-0085>"},
        {0x00AD, "group1:a\\u{00AD}b", "U+00AD SOFT HYPHEN"},
        {0x200B, "group1:a\\u{200B}b", "U+200B ZERO WIDTH SPACE"},
        {0x202E, "group1:a\\u{202E}b", "U+202E RIGHT-TO-LEFT OVERRIDE"},
        {0x2028, "group1:a\\u{2028}b", "U+2028 LINE SEPARATOR"},
        {0xFEFF, "group1:a\\u{FEFF}b", "U+FEFF ZERO WIDTH NO-BREAK SPACE"},
        {0xD800, "group1:a\\u{D800}b", "<lead surrogate-D800>"},
        {0xDC00, "group1:a\\u{DC00}b", "<trail surrogate-DC00>"},
        // A member list separates its names by ", ".
        {u',', "group1:a,b", "U+002C COMMA"},
        {u' ', "group1:a b", "U+0020 SPACE"},
        {0x00A0, "group1:a\\u{00A0}b", "U+00A0 NO-BREAK SPACE"},
        {0x3000, "group1:a\\u{3000}b", "U+3000 IDEOGRAPHIC SPACE"},
        // Seen as nothing, or as a blank or a box.
        {0x034F, "group1:a\\u{034F}b", "U+034F COMBINING GRAPHEME JOINER"},
        {0x3164, "group1:a\\u{3164}b", "U+3164 HANGUL FILLER"},
        {0x2800, "group1:a\\u{2800}b", "U+2800 BRAILLE PATTERN BLANK"},
        {0x1D159, "group1:a\\u{1D159}b", "U+1D159 MUSICAL SYMBOL NULL NOTEHEAD"},
        {0xFFFC, "group1:a\\u{FFFC}b", "U+FFFC OBJECT REPLACEMENT CHARACTER"},
        {0xFFFF, "group1:a\\u{FFFF}b", "<noncharacter-FFFF>"},
        {0xE000, "group1:a\\u{E000}b", "<private use area-E000>"},
        {0x0378, "group1:a\\u{0378}b", "<unassigned-0378>"},
        // Symbols, emoji and compatibility forms.
        {u'+', "group1:a+b", "U+002B PLUS SIGN"},
        {0x1F600, "group1:a\\u{1F600}b", "U+1F600 GRINNING FACE"},
        {0xFF41, "group1:a\\u{FF41}b", "U+FF41 FULLWIDTH LATIN SMALL LETTER A"},
    };
    size_t count = 0;
    for (const auto& r : cases) {
        const QString name = "group1:a" + from_code_point(r.character) + "b";
        SCOPED_TRACE(r.shown);
        ASSERT_TRUE(refused(c, name));
        ++count;
        const QString why = QString("'%1' holds %2, which no name may hold").arg(r.shown, r.named);
        EXPECT_EQ(c.server_errors().back().text, "login refused: " + why);
        EXPECT_EQ(c.server_errors().back().code, ChatServer::loginRefused);
        EXPECT_EQ(c.server_errors().back().to, name);
        EXPECT_EQ(server->log().back(), QString("login of '%1' refused: %2").arg(r.shown, why));
    }
    // Taken as it comes, never written anew: an "ë" of "e" and a combining
    // diaeresis is refused.
    ASSERT_TRUE(refused(c, QString::fromUtf8("group1:Zoe\u0308")));
    ++count;
    EXPECT_EQ(c.server_errors().back().text,
              QString::fromUtf8("login refused: 'group1:Zoe\u0308' is not in the composed form NFC"));
    EXPECT_EQ(server->log().size(), count);
    EXPECT_TRUE(c.chats("welcome").empty());
    EXPECT_TRUE(server->members("group1").isEmpty());

    // Letters of any script, marks with no composed form, digits, '_', '-',
    // the apostrophe and the full stop log in.
    for (const char* allowed :
         {"group1:Zo\u00EB", "group1:\u1F08\u03BB\u03AD\u03BE\u03B1\u03BD\u03B4\u03C1\u03BF\u03C2",
          "group1:\u674E\u5C0F\u9F99", "group1:\u0645\u0631\u062D\u0628\u0627", "group1:q\u0307",
          "group1:o'neil-2.0_b"}) {
        SCOPED_TRACE(allowed);
        Client member;
        ASSERT_TRUE(member.open(server->url()));
        ASSERT_TRUE(member.login(allowed));
        EXPECT_EQ(member.chats("welcome").front().extraData, allowed);
    }
    EXPECT_EQ(server->log().size(), count);
}

TEST_F(ServerNamesTest, EachImpostorIsRefusedBesideItsOwnerAndOrdinaryNamesAreTaken) {
    const auto& impostors = vx::test::names::impostors();
    std::vector<std::unique_ptr<Client>> owners;
    Client impostor;
    ASSERT_TRUE(impostor.open(server->url()));
    for (size_t i = 0; i < impostors.size(); ++i) {
        const QString group = QString("p%1:").arg(i);
        const QString owner = group + impostors[i].owner;
        const QString name = group + impostors[i].impostor;
        SCOPED_TRACE(name.toStdString());
        auto& first = *owners.emplace_back(std::make_unique<Client>());
        ASSERT_TRUE(first.open(server->url()) && first.login(owner, "owner's"));
        ASSERT_TRUE(refused(impostor, name, "impostor's"));
        const QString why = impostors[i].why.isEmpty()
                                ? QString("looks like '%1', who is logged in").arg(owner)
                                : impostors[i].why;
        EXPECT_EQ(impostor.server_errors().back().text,
                  QString("login refused: %1 %2").arg(vx::test::member_name::quoted(name), why));
    }
    EXPECT_TRUE(impostor.chats("welcome").empty());

    std::vector<std::unique_ptr<Client>> members;
    QStringList present;
    for (const QString& name : vx::test::names::ordinary()) {
        SCOPED_TRACE(name.toStdString());
        auto& member = *members.emplace_back(std::make_unique<Client>());
        ASSERT_TRUE(member.open(server->url()) && member.login("g1:" + name));
        present << "g1:" + name;
    }
    EXPECT_EQ(server->members("g1"), present);
}

TEST_F(ServerNamesTest, AGroupOrANameOverTheBoundIsRefusedAndQuotedOnlyInPart) {
    // Outside the Basic Multilingual Plane: two UTF-16 units each.
    const QString wide = QString::fromUtf8("\U00020000");
    const QString longest = QString(ChatServer::nameMax, u'g') + ":" + wide.repeated(ChatServer::nameMax);
    Client c;
    ASSERT_TRUE(c.open(server->url()));
    const QString tooLong = QString("has a group or a name of more than %1 characters").arg(ChatServer::nameMax);
    // Characters, not UTF-16 units.
    for (const QString& name : {QString(ChatServer::nameMax + 1, u'g') + ":a",
                                "g1:" + wide.repeated(ChatServer::nameMax + 1)}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(refused(c, name));
        EXPECT_EQ(c.server_errors().back().text, QString("login refused: '%1' %2").arg(name, tooLong));
    }

    // About 1 MB of a name: what the server sends back and writes quotes
    // only its beginning, in a frame of at most a few kB.
    const QString euros = "g1:" + QString::fromUtf8("\u4E2D").repeated(300'000);
    const QString shown = euros.left(ChatServer::nameMax * 2 + 1) + QString::fromUtf8("\u2026");
    // In one frame: Qt's frames of 512 KiB would split a character, which the
    // server's socket refuses.
    c.socket.setOutgoingFrameSize(ChatServer::messageMax);
    ASSERT_TRUE(refused(c, euros, "pw"));
    EXPECT_EQ(c.server_errors().back().to, shown);
    EXPECT_EQ(c.server_errors().back().text, QString("login refused: '%1' %2").arg(shown, tooLong));
    EXPECT_LT(c.texts.back().toUtf8().size(), 2000);
    EXPECT_EQ(server->log().back(), QString("login of '%1' refused: '%1' %2").arg(shown, tooLong));

    // A million control characters, each shown as eight: the log line is cut.
    const QString controls(1'000'000, QChar(1));
    c.socket.sendTextMessage(R"({"type":"LOGIN","subType":"login","to":"+","from":"g1:)" + controls + R"("})");
    ASSERT_TRUE(wait_until([&] { return c.server_errors().size() == 4; }, kWaitMs));
    const QString escapedStart = "g1:" + QString("\\u{0001}").repeated(ChatServer::nameMax * 2 - 2);
    EXPECT_TRUE(
        c.server_errors().back().text.startsWith("login refused: '" + escapedStart + QString::fromUtf8("\u2026'")));
    EXPECT_LT(c.texts.back().toUtf8().size(), 4000);
    EXPECT_EQ(server->log().back().size(), ChatServer::logLineMax + 1);
    EXPECT_TRUE(server->log().back().startsWith(R"(login of 'g1:\u{0001}\u{0001})"));
    EXPECT_TRUE(server->log().back().endsWith(QString::fromUtf8("\u2026")));

    ASSERT_TRUE(c.login(longest));
    EXPECT_EQ(c.chats("welcome").front().extraData, longest);
}

TEST_F(ServerNamesTest, ANameThatLooksLikeAMembersIsRefusedAndDistinctNamesAreBothTaken) {
    // Each row in a group of its own; `as` is empty when both names log in.
    const struct {
        const char* first;
        const char* second;
        const char* as;
    } cases[] = {
        {"g1:alice", "g1:Alice", "g1:alice"},
        {"g2:alice", "G2:ALICE", "g2:alice"},
        {"g3:ace", "g3:\u0430\u0441\u0435", "g3:ace"},  // Cyrillic
        {"g4:opa", "g4:\u03BF\u03C1\u03B1", "g4:opa"},  // Greek
        {"g5:Zo\u00EB", "g5:ZO\u00CB", "g5:Zo\u00EB"},
        {"g6:strasse", "g6:stra\u00DFe", "g6:strasse"},
        {"g7:mary", "g7:rnary", "g7:mary"},
        {"h1:alice", "h1:alicf", ""},
        {"h2:Zo\u00EB", "h2:Zoe", ""},
        {"h3:\u00E9mile", "h3:emile", ""},
        {"h4:alice", "h5:alice", ""},
        {"h6:\u674E\u5C0F\u9F99", "h6:\u674E\u5C0F\u864E", ""},
    };
    std::vector<std::unique_ptr<Client>> members;
    for (const auto& r : cases) {
        SCOPED_TRACE(std::string(r.first) + " then " + r.second);
        auto& first = *members.emplace_back(std::make_unique<Client>());
        auto& second = *members.emplace_back(std::make_unique<Client>());
        ASSERT_TRUE(first.open(server->url()) && first.login(r.first));
        ASSERT_TRUE(second.open(server->url()));
        if (*r.as == '\0') {
            ASSERT_TRUE(second.login(r.second));
            continue;
        }
        ASSERT_TRUE(refused(second, r.second));
        EXPECT_EQ(second.server_errors().back().text,
                  QString("login refused: '%1' looks like '%2', who is logged in").arg(r.second, r.as));
        EXPECT_TRUE(second.chats("welcome").empty());
        EXPECT_FALSE(server->members(QString(r.second).section(':', 0, 0)).contains(r.second));
    }
}

TEST_F(ServerNamesTest, ANameThatLooksLikeABoundOneStaysRefusedWhileItsHolderReturns) {
    {
        Client alice;
        ASSERT_TRUE(alice.open(server->url()) && alice.login("g1:alice", "alice's"));
    }
    ASSERT_TRUE(wait_until([&] { return server->members("g1").isEmpty(); }, kWaitMs));

    Client other;
    ASSERT_TRUE(other.open(server->url()));
    // The holder's own password does not help another name.
    for (const char* name : {"g1:Alice", "g1:al\u0131ce"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(refused(other, name, "alice's"));
        EXPECT_EQ(other.server_errors().back().text,
                  QString("login refused: '%1' looks like 'g1:alice', which belongs to a password").arg(name));
    }
    ASSERT_TRUE(refused(other, "g1:alice", "eve's"));
    EXPECT_EQ(other.server_errors().back().text, "login refused: 'g1:alice' belongs to another password");
    EXPECT_TRUE(other.chats("welcome").empty());

    ASSERT_TRUE(other.login("g1:alice", "alice's"));
    EXPECT_EQ(server->members("g1"), QStringList{"g1:alice"});
}
