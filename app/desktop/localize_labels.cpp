#include "desktop/localize_labels.h"

#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"

namespace velkarion::desktop {

namespace {

struct Label
{
    const char *key;
    const char *english; // nullptr: the product's name
    const char *disambiguation = nullptr;
    bool withApp = false;
};

const Label kMenuLabels[] = {
    { "nativeApp", nullptr },
    { "nativeAbout", "About %1", nullptr, true },
    { "nativeSettings", "Settings…" },
    { "nativeServices", "Services" },
    { "nativeHide", "Hide %1", nullptr, true },
    { "nativeHideOthers", "Hide Others" },
    { "nativeShowAll", "Show All" },
    { "nativeQuit", "Quit %1", nullptr, true },
    { "nativeEdit", "Edit", "menu" },
    { "nativeUndo", "Undo" },
    { "nativeRedo", "Redo" },
    { "nativeCut", "Cut" },
    { "copy", "Copy" },
    { "nativePaste", "Paste" },
    { "nativePasteMatchStyle", "Paste and Match Style" },
    { "delete", "Delete" },
    { "nativeSelectAll", "Select All" },
    { "nativeFind", "Find" },
    { "nativeFindAction", "Find…" },
    { "nativeFindReplace", "Find and Replace…" },
    { "nativeFindNext", "Find Next" },
    { "nativeFindPrevious", "Find Previous" },
    { "nativeUseSelectionForFind", "Use Selection for Find" },
    { "nativeJumpToSelection", "Jump to Selection" },
    { "nativeSpellingGrammar", "Spelling and Grammar" },
    { "nativeShowSpellingGrammar", "Show Spelling and Grammar" },
    { "nativeCheckDocument", "Check Document Now" },
    { "nativeCheckSpellingTyping", "Check Spelling While Typing" },
    { "nativeCheckGrammar", "Check Grammar With Spelling" },
    { "nativeCorrectSpelling", "Correct Spelling Automatically" },
    { "nativeSubstitutions", "Substitutions" },
    { "nativeShowSubstitutions", "Show Substitutions" },
    { "nativeSmartCopyPaste", "Smart Copy/Paste" },
    { "nativeSmartQuotes", "Smart Quotes" },
    { "nativeSmartDashes", "Smart Dashes" },
    { "nativeSmartLinks", "Smart Links" },
    { "nativeDataDetectors", "Data Detectors" },
    { "nativeTextReplacement", "Text Replacement" },
    { "nativeTransformations", "Transformations" },
    { "nativeUppercase", "Make Upper Case" },
    { "nativeLowercase", "Make Lower Case" },
    { "nativeCapitalize", "Capitalize" },
    { "nativeSpeech", "Speech" },
    { "nativeStartSpeaking", "Start Speaking" },
    { "nativeStopSpeaking", "Stop Speaking" },
    { "nativeView", "View" },
    { "nativeFullScreen", "Enter Full Screen" },
    { "nativeExitFullScreen", "Exit Full Screen" },
    { "nativeWindow", "Window" },
    { "nativeMinimize", "Minimize" },
    { "nativeZoom", "Zoom" },
    { "nativeBringAllFront", "Bring All to Front" },
    { "nativeHelp", "Help" },
};

const Label kTrayLabels[] = {
    { "open", "Open Velkarion" },
    { "capture", "Capture selection" },
    { "quit", "Quit" },
};

} // namespace

QStringList localizeKeys(bool full)
{
    QStringList keys;
    for (const Label &label : kMenuLabels)
        keys << QLatin1String(label.key);
    if (full) {
        for (const Label &label : kTrayLabels)
            keys << QLatin1String(label.key);
    }
    keys << QStringLiteral("tooltip");
    return keys;
}

QVariantMap localizeLabels(const QString &uiLanguage, bool full)
{
    const auto catalog = l10n::catalogFor(uiLanguage);
    const QString product = l10n::productName(catalog->code());
    QVariantMap labels;
    const auto add = [&](const Label &label) {
        QString text = label.english ? catalog->text(label.english, label.disambiguation) : product;
        if (label.withApp)
            text = text.arg(product);
        labels.insert(QLatin1String(label.key), text);
    };
    for (const Label &label : kMenuLabels)
        add(label);
    if (full) {
        for (const Label &label : kTrayLabels)
            add(label);
    }
    labels.insert(QStringLiteral("tooltip"), product);
    return labels;
}

} // namespace velkarion::desktop
