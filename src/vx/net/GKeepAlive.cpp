/*
 * Gives the envelope-only PING and BRELK messages their one-line text form; their JSON is the base
 * class's, not overridden here.
 */
#include "vx/net/GKeepAlive.h"

#include "vx/str/xprint.h"

namespace vx::net {

GPing::GPing() : GAbstractMessage(QStringLiteral("PING")) {}

GPing::~GPing() = default;

QString GPing::to_string() const { return str::qprintF("PING, from:'$', to:'$'", from, to); }

GBrelk::GBrelk() : GAbstractMessage(QStringLiteral("BRELK")) {}

GBrelk::~GBrelk() = default;

QString GBrelk::to_string() const { return str::qprintF("BRELK, from:'$', to:'$'", from, to); }

}  // namespace vx::net
