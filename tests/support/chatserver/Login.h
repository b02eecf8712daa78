#pragma once
// A LOGIN as the test chat server weighs it: who asks for which name, from
// where, with which password (salted and hashed, see Roster::login()).

#include "vx/net/NameRule.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace vx::test {

struct Login {
    /// "group:name" as it came.
    QString member;
    QString group;
    QHostAddress address;
    QByteArray passwordHash;
    /// Set once the name is known to be one.
    vx::net::name_rule::Skeletons skeletons;
};

}  // namespace vx::test
