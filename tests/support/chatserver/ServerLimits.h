#pragma once
// What the test chat server holds at most, one field for each bound of its
// units, each taken from its unit's own default, so that a test lowers what
// it tries in one place. Each rule is stated by the unit that keeps it.

#include "chatserver/Admission.h"
#include "chatserver/Allowance.h"
#include "chatserver/MemoryBudget.h"
#include "chatserver/ServerCore.h"
#include "chatserver/ServerLog.h"

#include <QtGlobal>

namespace vx::test {

struct ServerLimits {
    /// Connections without a login (Admission).
    int handshakeTimeoutMs = Admission::Bounds{}.handshakeTimeoutMs;
    int loginTimeoutMs = Admission::Bounds{}.loginTimeoutMs;
    int waitingPerAddressMax = Admission::Bounds{}.waitingPerAddressMax;
    int waitingMax = Admission::Bounds{}.waitingMax;
    /// Names bound to their passwords (NameBindings).
    int bindingsMax = NameBindings::Bounds{}.max;
    int newNamesPerAddressMax = NameBindings::Bounds{}.newPerAddressMax;
    /// Members (Roster).
    int membersPerAddressMax = Roster::Bounds{}.membersPerAddressMax;
    int membersPerGroupMax = Roster::Bounds{}.membersPerGroupMax;
    /// What connections hold (MemoryBudget).
    qint64 backlogMax = MemoryBudget::Bounds{}.backlogMax;
    /// What the server hands on for a connection (Allowance).
    int messagesPerSecond = Allowance::Bounds{}.messagesPerSecond;
    qint64 bytesPerSecond = Allowance::Bounds{}.bytesPerSecond;
    int overRateMax = Allowance::Bounds{}.overRateMax;
    /// All the server holds (MemoryBudget).
    qint64 memoryBudget = MemoryBudget::Bounds{}.memoryBudget;
    /// The log (ServerLog).
    int logLinesPerSecond = ServerLog::linesPerSecondDefault;
    /// Signs of life, and the owner's return (MemberWatch).
    int pingIntervalMs = MemberWatch::Bounds{}.pingIntervalMs;
    int silentMaxMs = MemberWatch::Bounds{}.silentMaxMs;
    int reclaimWaitMs = MemberWatch::Bounds{}.reclaimWaitMs;

    constexpr Admission::Bounds admission() const {
        return {handshakeTimeoutMs, loginTimeoutMs, waitingPerAddressMax, waitingMax};
    }
    constexpr ServerCore::Bounds core() const {
        NameBindings::Bounds names;
        names.max = bindingsMax;
        names.newPerAddressMax = newNamesPerAddressMax;
        return {{membersPerAddressMax, membersPerGroupMax, names}, {pingIntervalMs, silentMaxMs, reclaimWaitMs}};
    }
    constexpr Allowance::Bounds rate() const { return {messagesPerSecond, bytesPerSecond, overRateMax}; }
    constexpr MemoryBudget::Bounds budget() const { return {backlogMax, memoryBudget}; }
};

}  // namespace vx::test
