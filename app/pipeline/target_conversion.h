#pragma once

#include "pipeline/output_target.h"

#include <QString>

namespace velkarion::pipeline {

// The shown result as it is pasted or copied for the target. Markdown for a target that renders
// it (a code-review comment) stays as it is; for Slack and direct messages it becomes Slack
// markup; with the "text" format it becomes plain text.
QString convertForTarget(
    const QString &text, const RenderFormat &renderFormat, OutputTarget target);

} // namespace velkarion::pipeline
