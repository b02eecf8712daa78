#pragma once
// The keep-alive pair: the server's "PING" and the client's "BRELK" answer
// to "+". Both carry the envelope only.

#include "vx/net/GAbstractMessage.h"

namespace vx::net {

class GPing : public GAbstractMessage {
public:
    GPing();
    ~GPing() override;

    QString to_string() const override;
};

class GBrelk : public GAbstractMessage {
public:
    GBrelk();
    ~GBrelk() override;

    QString to_string() const override;
};

}  // namespace vx::net
