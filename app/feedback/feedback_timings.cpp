/*
 * Holds the one mutable timings object, created on first use.
 */
#include "feedback/feedback_timings.h"

namespace velkarion::feedback {

FeedbackTimings &feedbackTimings()
{
    static FeedbackTimings timings;
    return timings;
}

} // namespace velkarion::feedback
