// The server a player names as NAME[:PORT]: what names one, and why the
// rest names none; and a name written with its trailing dot reaching a server
// whose certificate names it without.

#include "kestrun/v5/ServerAddress.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/ChatPeer.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <string>

using kestrun::v5::ServerAddress;

TEST(ServerAddressTest, NamesAndAddressesWithAndWithoutAPort) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* shown;
        const char* url;
    };
    const Case cases[] = {
        {"play.example.org", "play.example.org", -1, "play.example.org", "wss://play.example.org/ws/chat?sessid=play"},
        {"Game-Box:8888", "game-box", 8888, "game-box:8888", "wss://game-box:8888/ws/chat?sessid=play"},
        // The name a certificate carries has no trailing dot.
        {"game_box.lan.:1", "game_box.lan", 1, "game_box.lan:1", "wss://game_box.lan:1/ws/chat?sessid=play"},
        {"gamebox.lan.", "gamebox.lan", -1, "gamebox.lan", "wss://gamebox.lan/ws/chat?sessid=play"},
        // A value from a file edited elsewhere.
        {"gamebox.lan:8888 ", "gamebox.lan", 8888, "gamebox.lan:8888", "wss://gamebox.lan:8888/ws/chat?sessid=play"},
        {"\tgamebox.lan.\r\n", "gamebox.lan", -1, "gamebox.lan", "wss://gamebox.lan/ws/chat?sessid=play"},
        // Leading zeros of a port are all taken.
        {"play.example:00443", "play.example", 443, "play.example:443", "wss://play.example:443/ws/chat?sessid=play"},
        {"play.example:000443", "play.example", 443, "play.example:443", "wss://play.example:443/ws/chat?sessid=play"},
        // QUrl writes an international name in its ASCII form where the
        // domain does not say otherwise.
        {"bücher.example:65535", "xn--bcher-kva.example", 65535, "xn--bcher-kva.example:65535",
         "wss://xn--bcher-kva.example:65535/ws/chat?sessid=play"},
        {"bücher.example.", "xn--bcher-kva.example", -1, "xn--bcher-kva.example",
         "wss://xn--bcher-kva.example/ws/chat?sessid=play"},
        {"192.168.1.20:8888", "192.168.1.20", 8888, "192.168.1.20:8888",
         "wss://192.168.1.20:8888/ws/chat?sessid=play"},
        {"127.0.0.2", "127.0.0.2", -1, "127.0.0.2", "wss://127.0.0.2/ws/chat?sessid=play"},
        {"[fd00::20]:8888", "fd00::20", 8888, "[fd00::20]:8888", "wss://[fd00::20]:8888/ws/chat?sessid=play"},
        {"[FD00::20]", "fd00::20", -1, "[fd00::20]", "wss://[fd00::20]/ws/chat?sessid=play"},
        {"[fd00::20]:0008888", "fd00::20", 8888, "[fd00::20]:8888", "wss://[fd00::20]:8888/ws/chat?sessid=play"},
        {"[fd00::20:8888]", "fd00::20:8888", -1, "[fd00::20:8888]", "wss://[fd00::20:8888]/ws/chat?sessid=play"},
        // Without brackets every colon belongs to the address where no
        // address and port could be meant: "fd00:" and "::" are no address,
        // nor is what comes before the last colon of a full address.
        {"fd00::20", "fd00::20", -1, "[fd00::20]", "wss://[fd00::20]/ws/chat?sessid=play"},
        {"::1", "::1", -1, "[::1]", "wss://[::1]/ws/chat?sessid=play"},
        {"fd00::20:abcd", "fd00::20:abcd", -1, "[fd00::20:abcd]", "wss://[fd00::20:abcd]/ws/chat?sessid=play"},
        {"2001:db8:0:0:0:0:0:1", "2001:db8::1", -1, "[2001:db8::1]", "wss://[2001:db8::1]/ws/chat?sessid=play"},
        {"localhost:9000", "localhost", 9000, "localhost:9000", "wss://localhost:9000/ws/chat?sessid=play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerAddress server = ServerAddress::parse(QString::fromUtf8(c.text), "--host");
        EXPECT_TRUE(server.is_valid()) << server.error.toStdString();
        EXPECT_EQ(server.host.toStdString(), c.host);
        EXPECT_EQ(server.port, c.port);
        EXPECT_EQ(server.shown.toStdString(), c.shown);
        EXPECT_EQ(server.url().toStdString(), c.url);
        // What is shown names the same server again.
        EXPECT_EQ(ServerAddress::parse(server.shown, "--host").url(), server.url());
    }
}

TEST(ServerAddressTest, TextsThatNameNoServerSayWhy) {
    const std::string noName = "not a host name or an address";
    const std::string fourNumbers = "an IPv4 address is four decimal numbers";
    const std::string space = "white space inside";
    const std::string addressOrPort = "write [ADDRESS]:PORT, or [ADDRESS] for the address as it stands";
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"", "no server named"},
        {" \t ", "no server named"},
        {"play example", space},
        {"play.example: 80", space},
        {" play\texample:80 ", space},
        {"[fd00:: 20]:80", space},
        {"user@play.example", noName},
        {"play.example/ws", noName},
        {"play.example:8888/ws", "port '8888/ws' is not 1-65535"},
        {"-play.example", noName},
        {"play..example", noName},
        {"play.example..", noName},
        {".", noName},
        {"127.0.0.2.", noName},
        {"*", noName},
        {"host:port:more", noName},
        // QUrl takes an "IPvFuture" address; no socket does.
        {"v1.host:name:8888", noName},
        {"v1.;", noName},
        {"fe80::1%eth0", noName},
        // QUrl reads a zone written as a URL writes it; the game takes none.
        {"fe80::1%25eth0", noName},
        {"[fe80::1%25eth0]:8888", noName},
        {"999.1.1.1", noName},
        {"example.123:80", noName},
        {"10.1", fourNumbers},
        {"8888", fourNumbers},
        {"010.0.0.1", fourNumbers},
        {"play.example:", "no port after ':'"},
        {"play.example:0", "port '0' is not 1-65535"},
        {"play.example:65536", "port '65536' is not 1-65535"},
        {"play.example:-1", "port '-1' is not 1-65535"},
        {"play.example:+80", "port '+80' is not 1-65535"},
        {"play.example:080000", "port '080000' is not 1-65535"},
        {"play.example:000", "port '000' is not 1-65535"},
        {"play.example:0000065536", "port '0000065\u2026' is not 1-65535"},
        // A bare IPv6 address whose last group could be a port.
        {"fd00::20:8888", addressOrPort},
        {"FE80::1:2:3", addressOrPort},
        {"fd00::20:0", addressOrPort},
        {"fd00:0:0:0:0:0:0:20:8888", addressOrPort},
        {"[fd00::20", "an IPv6 address without its ']'"},
        {"[fd00::20]8888", "only ':PORT' may follow ']'"},
        {"[fd00::20]:0", "port '0' is not 1-65535"},
        {"[play.example]:80", "no IPv6 address in the brackets"},
        {"[127.0.0.1]:80", "no IPv6 address in the brackets"},
        {std::string(250, 'a') + ".example", noName},
        {std::string(301, 'a'), "more than 300 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerAddress server = ServerAddress::parse(QString::fromStdString(c.text), "KESTRUN_REMOTE_HOST");
        ASSERT_FALSE(server.is_valid());
        EXPECT_TRUE(server.host.isEmpty());
        EXPECT_TRUE(server.url().isEmpty());
        if (c.text.size() <= 80) {
            EXPECT_EQ(server.shown.toStdString(), c.text);
            EXPECT_EQ(server.error.toStdString(), "KESTRUN_REMOTE_HOST '" + c.text + "': " + c.reason);
        } else {
            // A long text shows as one bounded line.
            EXPECT_EQ(server.shown.size(), 80);
            EXPECT_TRUE(server.error.endsWith("': " + QString::fromStdString(c.reason)));
        }
    }
    // A line break in the text does not break the error line.
    EXPECT_EQ(ServerAddress::parse("play\nexample\n", "--host").error.toStdString(),
              "--host 'play\u21B5example\u21B5': white space inside");
}

// Qt checks the certificate against the host of the URL; a trailing dot
// there is a name no certificate carries.
TEST(ServerAddressTest, ANameWithATrailingDotPassesTheCertificateCheck) {
    const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
    ASSERT_TRUE(cert.is_valid());
    vx::test::ChatServer server(cert.certificate, cert.key);
    ASSERT_TRUE(server.listen(0));
    const ServerAddress named = ServerAddress::parse("localhost.:" + QString::number(server.port()), "--host");
    ASSERT_TRUE(named.is_valid()) << named.error.toStdString();
    vx::test::ChatPeer peer;
    EXPECT_TRUE(peer.login(QUrl(named.url()), "g1:alice"));
}
