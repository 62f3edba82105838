/*
 * Turns a text, an output language, a tone level and an output target into the system and user
 * prompts for a model. Rewriting and composing each give a PromptBundle, which also carries the
 * request text, the version name and the verified flag. Segment prompts are derived from such a
 * bundle, so it has to be built first. Whether the text starts with an instruction head is not
 * stored in the bundle; the last three functions work it out from the text passed to them.
 * Expression prompts use no bundle.
 */
#include "pipeline/prompt_builder.h"

#include "core/app_config.h"
#include "core/json.h"
#include "core/prompt_versions.h"
#include "pipeline/classification.h"
#include "pipeline/prompt_texts.h"

namespace velkarion::pipeline {

using core::Json;
using core::toStd;

namespace {

const QString kEnglish = QStringLiteral("en");
const QString kKorean = QStringLiteral("ko");

QString compactJson(const Json &value)
{
    return QString::fromUtf8(core::encodeJsonCompact(value));
}

// Compares the output language with the scripts found in the text: Korean input is translated for
// "en" but corrected for "ko". Languages other than these two get one wording whatever the mix is.
QString rewriteRequestLine(const OutputLanguage &language, ScriptMix mix, OutputTarget target)
{
    const QString correct = QStringLiteral(
        "Correct grammar and make the sentence natural without changing the intended meaning.");
    QString line;
    if (language.code == kEnglish) {
        if (mix == ScriptMix::Korean)
            line = QStringLiteral("Translate into natural American English.");
        else if (mix == ScriptMix::Mixed)
            line = QStringLiteral("Translate the Korean portion and produce one coherent natural "
                                  "English message while preserving nuance.");
        else
            line = correct;
    } else if (language.code == kKorean) {
        // Mixed text takes the translation wording, since only a purely Korean mix counts as being
        // in the output language already.
        line = mix == ScriptMix::Korean
            ? correct
            : QStringLiteral("Translate into natural Korean while preserving workplace tone and "
                             "technical terminology.");
    } else {
        line = QStringLiteral("Correct grammar and make this natural ") + language.englishName
            + QStringLiteral(" without changing the intended meaning.");
    }
    if (target == OutputTarget::Speaking)
        line += QStringLiteral(" Adapt the wording for speaking aloud, splitting long sentences "
                               "where helpful while preserving every fact, condition, and degree "
                               "of certainty.");
    return line;
}

// Languages other than English and Korean are spliced in by englishName, so that name has to read
// well inside a sentence.
QString directionSentence(const OutputLanguage &language)
{
    if (language.code == kEnglish)
        return QString::fromUtf16(u"Write the result in English. Where the input contains Korean, "
                                  u"render its meaning in English — do not leave Korean text in "
                                  u"the output.");
    if (language.code == kKorean)
        return QStringLiteral("Write the result in natural Korean.");
    return QStringLiteral("Write the result in natural ") + language.englishName
        + QStringLiteral(". Where the input is in another language, render its meaning in ")
        + language.englishName
        + QString::fromUtf16(u" — do not leave text in other languages in the output.");
}

// Slack and Plain give nullopt, and buildRewritePrompt then appends nothing. Listing them instead
// of using a default lets a compiler that checks enum switches point out a target added later.
std::optional<QString> targetSentence(OutputTarget target)
{
    switch (target) {
    case OutputTarget::Dm:
        return QStringLiteral("This is a direct message to one person.");
    case OutputTarget::Email:
        return QStringLiteral("This is an email body; a greeting and sign-off are fine if the text "
                              "already has them.");
    case OutputTarget::PrComment:
        return QStringLiteral("This is a code-review comment; keep any markdown and code "
                              "formatting as written.");
    case OutputTarget::Speaking:
        return QStringLiteral("This text will be spoken aloud. Use phrasing that is easy to say "
                              "and follow by ear, at the selected target tone. Keep the original "
                              "paragraphs; add no introductions, filler words, or stage "
                              "directions.");
    case OutputTarget::Slack:
    case OutputTarget::Plain:
        break;
    }
    return std::nullopt;
}

// Used for whole texts and for segments, so both reach the model in the same layout. The author
// input line is left out entirely when there is no author input.
QString rewriteUserPrompt(
    const QString &requestLine, const AuthorInput &authorInput, const QString &text)
{
    QString user = QStringLiteral("Request: ") + requestLine + u'\n';
    if (!authorInput.isEmpty())
        user += QStringLiteral("Author input (JSON): ") + compactJson(authorInputJson(authorInput))
            + u'\n';
    user += QStringLiteral("<text>\n") + text + QStringLiteral("\n</text>");
    return user;
}

Json termArray(const AuthorInput &input)
{
    // Starting from an array keeps the value an array, [] when there are no terms.
    Json terms = Json::array();
    for (const QString &term : input.protectedTerms)
        terms.push_back(toStd(term));
    return terms;
}

} // namespace

QString writingTaskName(WritingTask task)
{
    return task == WritingTask::Compose ? QStringLiteral("compose") : QStringLiteral("rewrite");
}

// Lanes of another engine kind give nullopt, which buildComposePrompt treats like an unknown tag:
// it falls back to the compose-v1 wording.
std::optional<QString> composeModelTag(const core::Lane &lane)
{
    if (lane.engine.kind != core::EngineKind::LlamaServer)
        return std::nullopt;
    return lane.modelTag;
}

PromptBundle buildRewritePrompt(const QString &text, const OutputLanguage &language, int toneLevel,
    OutputTarget target, const AuthorInput &authorInput)
{
    const ScriptMix mix = scriptMix(text);
    const QString requestLine = rewriteRequestLine(language, mix, target);
    const ToneKey tone = toneKeyFor(language, toneLevel);
    // The e-mail variant needs English input here, whereas buildComposePrompt applies it whatever
    // the input's script is.
    const bool emailKorean = mix == ScriptMix::English && isEmailKorean(language, tone, target);
    const bool withAuthorInput = !authorInput.isEmpty();

    QString system = prompt_texts::rewriteSystemTemplate();
    // Both placeholders are filled before the target sentence and the author rule are appended, so
    // braces in those later pieces stay as they are.
    system.replace(QStringLiteral("{tone}"), toneDescription(tone, emailKorean));
    system.replace(QStringLiteral("{direction}"), directionSentence(language));
    if (const auto sentence = targetSentence(target))
        system += u'\n' + *sentence;
    // Same condition as in rewriteUserPrompt, so the rule and the JSON line it goes with appear
    // together or not at all.
    if (withAuthorInput)
        system += prompt_texts::authorInputRule();

    // The first known version is the rewrite prompt's base; the suffixes name its variations.
    QString version = core::knownPromptVersions().first();
    // Suffixes are added in a fixed order, so equal settings give equal names. An e-mail in a
    // matching Korean tone with author input ends in "+email-ko-v2+author-tools-v1". The speaking
    // and e-mail suffixes exclude each other, as they need different targets.
    if (target == OutputTarget::Speaking)
        version += QStringLiteral("+speaking-v1");
    if (emailKorean)
        version += QStringLiteral("+email-ko-v2");
    if (withAuthorInput)
        version += QStringLiteral("+author-tools-v1");

    const bool verifiedTarget = target == OutputTarget::Slack || target == OutputTarget::Plain;
    const bool verifiedTone = (language.code == kKorean && toneLevel == 2)
        || (language.code == kEnglish && toneLevel <= 2);

    PromptBundle bundle;
    bundle.systemPrompt = system;
    bundle.userPrompt = rewriteUserPrompt(requestLine, authorInput, text);
    // Kept so that buildSegmentUserPrompt can repeat the same request line.
    bundle.requestText = requestLine;
    bundle.languageCode = language.code;
    bundle.toneKey = tone;
    bundle.promptVersion = version;
    // All three conditions must hold: English at level 2 for Slack without author input is
    // verified, but level 3, the Email target or a single protected term that makes the author
    // input non-empty turns it off.
    bundle.baseVerified = !withAuthorInput && verifiedTarget && verifiedTone;
    bundle.authorInput = authorInput;
    bundle.task = WritingTask::Rewrite;
    return bundle;
}

PromptBundle buildComposePrompt(const QString &text, const OutputLanguage &language, int toneLevel,
    OutputTarget target, const AuthorInput &authorInput,
    const std::optional<RevisionSource> &revision, const std::optional<QString> &modelTag)
{
    // Selects the q5 variant: it adds the boundary guidance, changes the tone line of revisions
    // and changes the version name. Other output languages get the standard variant even with the
    // matching tag.
    const bool quality = modelTag && *modelTag == QLatin1String(kQualityComposeModelTag)
        && (language.code == kEnglish || language.code == kKorean);
    const ToneKey tone = toneKeyFor(language, toneLevel);
    const bool emailKorean = isEmailKorean(language, tone, target);
    const QString description = toneDescription(tone, emailKorean);
    // Trimmed first, so a request of nothing but white space counts as absent below.
    const QString editingRequest = authorInput.editingRequest.trimmed();

    // Decides whether the text is the request itself or material to work on. A revision may state
    // this explicitly, and a stored false counts as stated; otherwise an empty editing request
    // means the text is the request.
    const bool inputIsRequest = revision && revision->inputIsRequest ? *revision->inputIsRequest
                                                                     : editingRequest.isEmpty();
    // With the text "ask for Friday off" and no editing request, the intent is that text and the
    // context stays empty. With the editing request "make it shorter", the intent is the latter
    // and the text becomes the context. In a revision the intent is the editing request in either
    // case.
    const QString intent = !revision && inputIsRequest ? text.trimmed() : editingRequest;

    Json reference = Json::object();
    reference["context"] = inputIsRequest ? std::string() : toStd(text);
    // A revision keeps the first request here when it is known, while "revision_request" and the
    // final Request line carry the current one.
    reference["intent"]
        = toStd(revision && revision->originalIntent ? *revision->originalIntent : intent);
    if (revision) {
        reference["draft"] = toStd(revision->text);
        reference["revision_request"] = toStd(editingRequest);
    }
    reference["author_notes"] = authorNotesJson(authorInput);
    reference["protected_terms"] = termArray(authorInput);

    // A q5 revision treats the selected tone as a default that the current request may override;
    // the other cases state it as fixed.
    const QString toneLine = quality && revision ? QStringLiteral("Default tone: ") + description
            + QStringLiteral(". If the current Request explicitly asks to change tone, style, "
                             "formality, or speech level, follow that request even when it "
                             "conflicts with the selected default tone. Otherwise preserve the "
                             "draft's existing tone and speech level.")
                                                 : QStringLiteral("Tone: ") + description + u'.';

    QString system = prompt_texts::composePreamble();
    if (quality)
        system += prompt_texts::boundaryGuidance();
    // No separator is inserted before the language name, so the protected terms piece has to end
    // where that name can continue its sentence.
    system += prompt_texts::protectedTermsPiece() + language.englishName
        + QStringLiteral(", with no explanation, labels, or alternatives. Carry out the user's "
                         "request rather than translating the request itself.\n")
        + toneLine + QStringLiteral("\nMedium: ") + targetKey(target) + u'.';
    if (target == OutputTarget::Speaking)
        system += QStringLiteral(" Use wording that is easy to say aloud.");

    // A q5 revision of a Korean e-mail in a matching tone becomes
    // "compose-q5+email-ko-v2+revision".
    QString version = quality ? QStringLiteral("compose-q5") : QStringLiteral("compose-v1");
    if (emailKorean)
        version += QStringLiteral("+email-ko-v2");
    if (revision)
        version += QStringLiteral("+revision");

    PromptBundle bundle;
    bundle.systemPrompt = system;
    bundle.userPrompt = compactJson(reference) + QStringLiteral("\nRequest: ") + intent
        + QStringLiteral("\nWrite only the resulting ") + language.englishName
        + QStringLiteral(" message.");
    bundle.requestText = intent;
    bundle.languageCode = language.code;
    bundle.toneKey = tone;
    bundle.promptVersion = version;
    // Composed prompts do not count as verified, whatever the language, tone or target.
    bundle.baseVerified = false;
    bundle.authorInput = authorInput;
    bundle.task = WritingTask::Compose;
    return bundle;
}

// Reuses the request line chosen for the whole text instead of examining the segment's script. An
// English-only segment of a mixed text is therefore still sent with the request to translate the
// Korean portion.
QString buildSegmentUserPrompt(const PromptBundle &bundle, const QString &segment)
{
    return rewriteUserPrompt(bundle.requestText, bundle.authorInput, segment);
}

engines::ChatPrompt buildExpressionPrompt(
    const QString &expression, const QString &languageCode, bool literal)
{
    const QString source
        = containsHangul(expression) ? QStringLiteral("Korean") : QStringLiteral("English");
    // Every code other than "en" selects Korean.
    const QString target
        = languageCode == kEnglish ? QStringLiteral("English") : QStringLiteral("Korean");
    const QString form = QStringLiteral(
        "Keep the form of the passage exactly as written: an imperative stays an imperative, a "
        "question stays a question, and no word is added or dropped unless it is wrong. ");

    engines::ChatPrompt prompt;
    // Checked before the languages are compared, so a literal request for an expression already in
    // the target language does not become proofreading.
    if (literal) {
        prompt.system = QStringLiteral("You are a linguist. Give the ") + target
            + QStringLiteral(" wording of the quoted expression. Preserve its meaning and speech "
                             "act. ")
            + form + QStringLiteral("Return only the ") + target + QStringLiteral(" expression.");
    } else if (source == target) {
        prompt.system
            = QStringLiteral("You are a proofreader for a book about writing. Correct grammar, "
                             "spelling and idiom in the quoted passage. Preserve every part of its "
                             "meaning. ")
            + form
            + QStringLiteral("Return only the corrected passage, without surrounding "
                             "quotation marks.");
    } else {
        prompt.system = QStringLiteral("You are a ") + source + u'-' + target
            + QStringLiteral(" dictionary. Give the ") + target
            + QStringLiteral(" translation of the quoted expression, preserving its entire "
                             "meaning. ")
            + form
            + QStringLiteral("Return only the translation, without surrounding quotation marks.");
    }
    // Encoding the expression as a JSON string puts it in quotes and escapes quotes and line
    // breaks inside it, so its start and end stay clear to the model.
    const QString quoted = compactJson(Json(toStd(expression)));
    prompt.user = literal ? QStringLiteral("Expression: ") + quoted : quoted;
    return prompt;
}

// Composed bundles and languages other than English and Korean are ruled out before the text is
// split. The result depends on the text passed in, so recordedPromptVersion and promptVerified
// agree only when given the same text.
bool isBoundaryMode(const PromptBundle &bundle, const QString &text)
{
    return bundle.task == WritingTask::Rewrite
        && (bundle.languageCode == kEnglish || bundle.languageCode == kKorean)
        && splitInstructionHead(text).has_value();
}

// The bundle's own promptVersion lacks the boundary suffix; a name to be recorded has to come from
// here.
QString recordedPromptVersion(const PromptBundle &bundle, const QString &text)
{
    return isBoundaryMode(bundle, text) ? bundle.promptVersion + QStringLiteral("+boundary-v8b")
                                        : bundle.promptVersion;
}

// Boundary mode cancels the verified flag set by buildRewritePrompt, so one bundle can be verified
// for one text and not for another.
bool promptVerified(const PromptBundle &bundle, const QString &text)
{
    return bundle.baseVerified && !isBoundaryMode(bundle, text);
}

} // namespace velkarion::pipeline
