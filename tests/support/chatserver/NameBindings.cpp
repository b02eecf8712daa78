#include "chatserver/NameBindings.h"

#include <iterator>
#include <utility>

namespace vx::test {

const NameBindings::Binding* NameBindings::find(const QString& skeleton) const {
    const auto found = bySkeleton.constFind(skeleton);
    return found == bySkeleton.cend() ? nullptr : &**found;
}

bool NameBindings::bind(Binding binding, const QSet<QString>& connected) {
    auto oldest = order.begin();
    while (size() >= max) {
        while (oldest != order.end() && connected.contains(oldest->skeleton)) {
            ++oldest;
        }
        if (oldest == order.end()) {
            return false;
        }
        bySkeleton.remove(oldest->skeleton);
        oldest = order.erase(oldest);
    }
    const QString skeleton = binding.skeleton;
    order.push_back(std::move(binding));
    bySkeleton.insert(skeleton, std::prev(order.end()));
    return true;
}

}  // namespace vx::test
