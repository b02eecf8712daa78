#pragma once
// A compact connection form over two line edits: "group:user" in one, the
// password in the other; always the local server.

#include "kestrun/v5/ConnData.h"

namespace vx::qt {
class GLineEdit;
}

namespace kestrun::v5 {

class ConnDataWin : public ConnData {
public:
    /// The edits are not owned and must outlive the form.
    ConnDataWin(const vx::qt::GLineEdit& editGroupUser, const vx::qt::GLineEdit& editPassword);

    QString get_full_group_user() const override;
    /// The part after ":"; the whole text (and an error line) without one.
    QString get_user() const override;
    /// The part before ":"; the whole text (and an error line) without one.
    QString get_group() const override;
    QString get_password() const override;
    int get_url_type() const override;
    QString get_host() const override;

private:
    const vx::qt::GLineEdit& editGroupUser;
    const vx::qt::GLineEdit& editPassword;
};

}  // namespace kestrun::v5
