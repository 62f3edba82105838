// Filled in by the work on the rewriting run.
