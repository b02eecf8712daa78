#pragma once
// The chat-and-play server a player names, as "NAME[:PORT]" (the --host
// option, the KESTRUN_REMOTE_HOST variable). The rule:
//   NAME  a host name as QUrl takes it in strict mode (letters, digits, '-'
//         and '_' in labels of at most 63; no case; international names
//         written as QUrl writes them; one trailing dot, which is dropped),
//         or an address: IPv4 as four decimal numbers ("192.168.1.20"),
//         IPv6 in brackets where a port follows ("[fd00::20]:8888"), bare or
//         in brackets where none does ("fd00::20"). A name whose last label
//         is a number is none; a zone ("%eth0") is not taken. A bare IPv6
//         address that reads as an address and a port as well
//         ("fd00::20:8888": a decimal last group after an address) is
//         refused with a hint to write the brackets.
//   PORT  decimal, 1 to 65535, leading zeros taken; without ":PORT" the
//         standard port of wss.
// White space around the value is dropped. Whatever else (an empty text, a
// path, a user, white space inside, more than 300 characters) names no
// server: `error` says why, and nothing is connected.

#include <QString>

namespace kestrun::v5 {

struct ServerAddress {
    /// The standard port of wss, taken where no port is named.
    static constexpr int standardPort = 443;

    /// The host as QUrl writes it: lower case, IPv6 without brackets, no
    /// trailing dot; empty when the text names no server.
    QString host;
    /// -1: the standard port.
    int port = -1;
    /// Why the text names no server, with where the text came from and the
    /// text as one line of bounded length; empty when it names one.
    QString error;
    /// The text as shown: `NAME[:PORT]` written again from `host` and
    /// `port`, or the given text as one line of bounded length.
    QString shown;

    bool is_valid() const { return error.isEmpty(); }

    /// `NAME:PORT` with the port a connection goes to, the standard one
    /// included: what a player needs to see to tell which port was tried.
    QString shown_with_port() const;

    /// "wss://NAME[:PORT]/ws/chat?sessid=play"; empty when not valid.
    QString url() const;

    /// Reads `text`; `origin` names where it came from in the error line
    /// ("--host", "KESTRUN_REMOTE_HOST").
    static ServerAddress parse(const QString& text, const QString& origin);
    /// The server `host` on `port` (-1: the standard port), as the game
    /// names its own servers.
    static ServerAddress of(const QString& host, int port);
};

}  // namespace kestrun::v5
