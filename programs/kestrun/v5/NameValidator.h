#pragma once
// Keeps a group or name field of the connection dialog to the rule a server
// takes names by (vx/net/NameRule.h), so that the player never sends a name
// for a character it refuses.

#include <QString>
#include <QStringView>
#include <QValidator>

namespace kestrun::v5 {

/// A typed, pasted or programmatically set text loses every character that
/// no group or name may hold (vx::net::name_rule::may_hold: ',', ':',
/// spaces, controls, symbols, emoji and whatever else is outside Unicode's
/// identifier profile), is put in NFC and is cut to `namePartMax` characters
/// (code points). An empty text is intermediate.
class NameValidator : public QValidator {
    Q_OBJECT

public:
    explicit NameValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    /// What the field keeps of `text`.
    static QString kept_name(QStringView text);
};

}  // namespace kestrun::v5
