#include "pipeline/request_record.h"

#include "core/errors.h"
#include "core/ulid.h"
#include "core/version.h"

#include <QCryptographicHash>

#include <algorithm>

namespace velkarion::pipeline {

using core::Json;
using core::toStd;

namespace {

constexpr char kPerLane[] = "compose-per-lane";

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

bool samePrompts(const QList<PromptBundle> &prompts)
{
    const PromptBundle &first = prompts.constFirst();
    return std::all_of(prompts.cbegin(), prompts.cend(), [&first](const PromptBundle &bundle) {
        return bundle.systemPrompt == first.systemPrompt && bundle.userPrompt == first.userPrompt;
    });
}

Json compositionJson(const CompositionState &composition)
{
    Json object = Json::object();
    object["intent"] = toStd(composition.intent);
    object["input_is_request"] = composition.inputIsRequest;
    if (const auto &source = composition.revisionSource) {
        Json revision = Json::object();
        revision["text"] = toStd(source->text);
        revision["original_intent"] = optionalText(source->originalIntent);
        revision["source_request_id"] = toStd(composition.sourceRequestId);
        revision["source_lane"] = toStd(composition.sourceLane);
        revision["input_is_request"]
            = source->inputIsRequest ? Json(*source->inputIsRequest) : Json(nullptr);
        object["revision_of"] = std::move(revision);
    }
    return object;
}

} // namespace

QString sha256Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString sha256Hex(const QString &text)
{
    return sha256Hex(QByteArrayView(text.toUtf8()));
}

QString laneId(qsizetype index)
{
    return QString(QChar(char16_t(u'a' + index)));
}

void DocumentIdentifiers::advance(const QString &inputSha256)
{
    if (!documentId)
        documentId = core::Ulid::create();
    if (lastInputSha256 != inputSha256) {
        ++sourceRevision;
        sourceRevisionId = core::Ulid::create();
        lastInputSha256 = inputSha256;
    }
}

void DocumentIdentifiers::recorded(const QString &requestId)
{
    parentRequestId = requestId;
}

RequestRecord buildRequestRecord(const RecordState &state, const QString &requestId,
    const QString &trigger, const QList<PromptBundle> &lanePrompts)
{
    if (lanePrompts.isEmpty())
        throw core::StateError(QStringLiteral("A request needs at least one lane."));

    const PromptBundle &first = lanePrompts.constFirst();
    const bool same = samePrompts(lanePrompts);
    const QString input = state.rawInput.trimmed();
    const bool compose = state.task == WritingTask::Compose;
    const Json authorInput = authorInputJson(state.effectiveAuthorInput);
    const DocumentIdentifiers &ids = state.identifiers;

    Json provenance = Json::object();
    provenance["schema"] = 2;
    provenance["document_id"] = optionalText(ids.documentId);
    provenance["source_revision_id"] = optionalText(ids.sourceRevisionId);
    provenance["source_revision"] = ids.sourceRevision;
    provenance["parent_request_id"] = optionalText(ids.parentRequestId);
    provenance["input_sha256"] = toStd(sha256Hex(input));
    provenance["author_input_sha256"]
        = toStd(sha256Hex(QByteArrayView(core::encodeJsonCompact(authorInput))));
    if (same) {
        provenance["base_system_sha256"] = toStd(sha256Hex(first.systemPrompt));
        provenance["base_user_sha256"] = toStd(sha256Hex(first.userPrompt));
    }
    provenance["guidance_snapshot"]
        = guidanceSnapshot(state.committedAuthorInput, state.rawInput, state.inputHashAtGuidance);

    Json record = Json::object();
    record["schema"] = 2;
    record["kind"] = "request";
    record["id"] = toStd(requestId);
    record["ts"] = toStd(core::isoUtc(state.startedAt));
    record["machine_id"] = toStd(state.machineId);
    record["app_version"] = core::kAppVersion;
    record["source_app"] = toStd(state.capture.sourceApp);
    record["source_app_name"] = toStd(state.capture.sourceAppName);
    record["window_title"] = toStd(state.capture.windowTitle);
    record["output_lang"] = toStd(state.language.code);
    record["writing_task"] = toStd(writingTaskName(state.task));
    if (compose)
        record["composition"] = compositionJson(state.composition);
    record["target"] = toStd(targetKey(state.target));
    record["target_auto"] = false;
    record["tone_level"] = state.toneLevel;
    record["tone_scale"] = toneScale(state.language).size();
    record["tone_key"] = toStd(first.toneKey);
    record["direction"] = toStd(first.languageCode);
    record["format"] = toStd(state.renderFormat);
    record["request"] = toStd(first.requestText);
    record["prompt_version"] = same ? toStd(recordedPromptVersion(first, input)) : kPerLane;
    record["base_prompt_version"] = same ? toStd(first.promptVersion) : kPerLane;
    if (!same)
        record["prompt_scope"] = "per_lane";
    record["prompt_verified"] = promptVerified(first, input);
    record["base_prompt_verified"] = first.baseVerified;
    record["input"] = toStd(input);
    record["provenance"] = std::move(provenance);
    if (!state.effectiveAuthorInput.isEmpty())
        record["author_input"] = authorInput;
    record["input_source"]
        = trigger == QLatin1String("hotkey") ? toStd(state.capture.inputSource) : "edit";
    record["capture_truncated"] = state.capture.captureTruncated;
    record["left_lane"]
        = state.displayOrder.isEmpty() ? std::string() : toStd(state.displayOrder.constFirst());
    Json layout = Json::array();
    for (const QString &id : state.displayOrder)
        layout.push_back(toStd(id));
    record["layout"] = std::move(layout);
    record["trigger"] = toStd(trigger);
    return record;
}

} // namespace velkarion::pipeline
