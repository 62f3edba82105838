// Filled in by the work on the workspace controller.
