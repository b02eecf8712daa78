#pragma once
// What a connection form offers the game window: who logs in, with which
// password, and to which server.

#include <QString>

namespace kestrun::v5 {

/// Server types: the window attribute "typeURL" and the form's server choice.
enum TYPE_URL : int {
    NO_TYPE = 0,
    LOCAL = 1,
    REMOTE = 2,
};

class ConnData {
public:
    /// "group:user".
    virtual QString get_full_group_user() const = 0;
    virtual QString get_user() const = 0;
    virtual QString get_group() const = 0;
    virtual QString get_password() const = 0;
    /// One of TYPE_URL.
    virtual int get_url_type() const = 0;
    /// Host text of the chosen server.
    virtual QString get_host() const = 0;

protected:
    // Nobody deletes a form through this interface.
    ~ConnData() = default;
};

/// Part `index` (0 group, 1 user) of "group:user" split at every ":"; with
/// fewer than two parts logs `errorLine` and gives the whole text.
QString group_user_part(const QString& groupUser, int index, const char* errorLine);

}  // namespace kestrun::v5
