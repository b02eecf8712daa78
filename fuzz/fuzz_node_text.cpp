// The settings text of a node. The input is the decoded bytes (base64 is
// Qt's part); the target reads the node, then does with it all that the
// program does with a node it has read: typed reads, the texts of every
// value, the debug dump, the checksum, and the text written back, which
// must read back to the same text.

#include "fuzz_support.h"

#include "vx/convert/convert.h"
#include "vx/store/GNode.h"
#include "vx/store/GTypeMatrix.h"

#include <cstdlib>

using vx::store::GNode;

namespace {

void read_everything(const GNode& node) {
    (void)node.to_string();
    for (auto it = node.entries().cbegin(); it != node.entries().cend(); ++it) {
        const QString& key = it.key();
        (void)GNode::to_qstring(it.value());
        (void)vx::convert::to_string_basic_info(it.value());
        (void)node.get<QString>(key, QString());
        (void)node.get<int>(key, 0);
        (void)node.get<unsigned int>(key, 0u);
        (void)node.is_flag(key, false);
        (void)node.get<QByteArray>(key, QByteArray());
        (void)node.get_pod<vx::log::LogConfig>(key, vx::log::LogConfig());
        (void)node.get_pod<glm::mat4>(key, glm::mat4(1.0f));
    }
    for (const auto& [name, child] : node.get_children()) {
        read_everything(child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromLatin1(vx::fuzz::bytes_of(data, size).toBase64());
    const GNode node = GNode::from_qstring(text);
    read_everything(node);
    node.show(0);
    (void)node.get_md5_string(6);

    const QString written = node.to_base_64_string();
    if (GNode::from_qstring(written).to_base_64_string() != written) {
        std::abort();  // what was read did not survive being written and read again
    }
    return 0;
}
