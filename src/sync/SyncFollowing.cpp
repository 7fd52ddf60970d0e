/*
 * Picks the follower a sync client uses, building the predictive one with a deadline timer of its
 * own.
 */
#include "DeadlineTimer.h"
#include "PredictiveFollower.h"
#include "SyncFollower.h"

#include <QByteArray>
#include <QtGlobal>

namespace velmora {

SyncFollowing syncFollowingFromEnvironment()
{
    // Trimmed and lowercased, so " Literal " counts; an unset or unknown value gives predictive.
    const QByteArray value = qgetenv(SyncFollowerVariable).trimmed().toLower();
    return value == "literal" ? SyncFollowing::Literal : SyncFollowing::Predictive;
}

std::unique_ptr<SyncFollower> makeSyncFollower(SyncFollowing following, SyncTarget& target)
{
    if (following == SyncFollowing::Literal) return std::make_unique<LiteralFollower>(target);
    return std::make_unique<PredictiveFollower>(target, std::make_unique<DeadlineTimer>());
}

} // namespace velmora
