#pragma once
// Keeps a group or name field of the connection dialog to what a server
// takes, so that the player never sends a name it refuses.

#include <QString>
#include <QStringView>
#include <QValidator>

namespace kestrun::v5 {

/// A typed, pasted or programmatically set text loses every character a
/// server refuses in a name (',', ':', space characters of any kind, control
/// and format characters, default-ignorable, private-use and unassigned code
/// points, non-characters), is put in NFC and is cut to `namePartMax`
/// characters (code points). An empty text is intermediate.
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
