#pragma once

#include <QString>

// The licence a Debian copyright file gives for the whole source: the License of the "Files: *"
// paragraph (the pattern may sit on a continuation line or after tabs), else of the first
// paragraph that has one. Empty when the file names none in a License field (free-form files).
QString copyrightLicense(const QString &copyright);
