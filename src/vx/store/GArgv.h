#pragma once
// The parsed command line: options as an attribute map. A word beginning with
// hyphens is a key (the hyphens stripped); the next piece is its text value
// unless it begins with a hyphen or there is none, then the key is the flag
// true. Values read back with their exact type, so a flag given a value is
// not a flag.

#include "vx/store/GAttributes.h"

#include <QString>
#include <QStringList>

namespace vx::store {

class GArgv : public GAttributes {
public:
    GArgv() = default;

    /// Replaces the source by the arguments after the program name, each one
    /// quoted where needed so that it comes back from the splitter whole.
    void set_arguments(int argc, char** argv);

    /// Reads the source into the options (adding to those already present);
    /// false after logging the reason when the source cannot be split, a key
    /// is expected and something else found, or a must-have key is missing.
    bool parse();

    const QString& source() const { return sourceText; }

    void set_must_have_keys(const QStringList& keys) { mustHaveKeys = keys; }
    void set_optional_keys(const QStringList& keys) { optionalKeys = keys; }
    const QStringList& optional_keys() const { return optionalKeys; }

    /// Debug dump of the options; the password is masked.
    void show(unsigned int indent) const;

private:
    QString sourceText;
    QStringList mustHaveKeys;
    QStringList optionalKeys;
};

}  // namespace vx::store
