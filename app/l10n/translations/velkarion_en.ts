<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>about %1 hr left</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>about %1 min left</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Add a modifier such as Alt or Ctrl</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>Add context for this text</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>Add context</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>Add output language</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>AI model files are missing. Check the installation location.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>Another program is using that shortcut</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>Applies the next time the app starts.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>Available when the original text field in another app can be verified</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Bring All to Front</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>Can remove</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>Capitalize</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>Capture selection</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>Casual</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>Change target</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>Change target</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>Check Document Now</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>Check Grammar With Spelling</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>Check Spelling While Typing</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>Check your email address.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>Checking files…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>Checking installed files…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>checking</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>Clear all context</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>Clear request</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>Collapse notes</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>Compose a message</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>Connection interrupted. Retrying…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>Apply or clear the writing notes first, then switch the task.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>Every model wrote the same text, so there is nothing to rate</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>Copy only</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>Correct Spelling Automatically</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>Could not check installed files. Retry setup.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>Could not load the document.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>Could not open the link.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>Could not save</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>Could not send your feedback. Please try again shortly.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>Could not verify the original text field. The result was copied; paste it manually.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>Couldn't send right now. We'll send it automatically when connected.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>Data Detectors</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>Describe what to write. For a received message, add a reply instruction in the intent field.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>Desktop integration failed</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>Display Language</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>DM</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>Do not save this request to the usage log</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>Document not found.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>Don't log</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>Done editing</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>Download cancelled. Retry to resume.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>Downloaded models</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>Downloading AI model…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>Downloading required files…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>e.g. A status update for a customer</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>e.g. Keep my tone, improve flow</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>e.g. Less excited, or shorter</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>Editing request</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>English and Korean output only (not run)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Enter Full Screen</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>Enter text to translate or rewrite</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>Estimate for this download. File checking and installation follow.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>Estimating time remaining…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>Evaluation note</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>Excluded app</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Exit Full Screen</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>Explain what you mean</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>Feedback is currently unavailable.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>Find and Replace…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Find Next</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Find Previous</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>Find…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>Finishing setup…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>Formal language for official documents</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>Formal</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>Get ready to write</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>Global shortcut is unavailable; choose another shortcut in Settings.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Global shortcut</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>Good result</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>Hide Others</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Hide %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>How should this change?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>If you pasted a message, say how to respond, e.g. thank them warmly.</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>If you would like a reply, enter your email. We only use it to respond to your message.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>Informal Korean without honorific endings (banmal)</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>Jump to Selection</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>Keep this term’s exact spelling throughout this text</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>less than a minute left</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>Licenses</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>Link to selection</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>Linked external models (kept)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>Local AI could not start. Please restart the app.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>Local AI is stopped. Start it again to continue.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>Make Lower Case</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>Make Upper Case</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>Mark as term</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>Model file missing</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>Model loading timed out</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>Model storage</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>Next input</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>Next occurrence</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>No explanation yet</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>No matching licenses.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>Not enough disk space. Free up space, then retry.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>Not in source</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>Not run when composing</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>Only part of the source text was captured. Copy the result and paste it manually.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>Open Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>Output language</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>Output was cut off; review before use</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>Paste and Match Style</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>Paste back into the original app</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>Pending changes</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>Please check that the required files are installed.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>Please complete your response.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>Please download the files needed to run the app.
About %1.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>Polite, professional language for clients and external contacts</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>Poor result</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>PR comment</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>Press the shortcut…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>Press %1 to send</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>Previous input</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Quit %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>ready</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>Reapply the saved result, writing notes and editing request without generating again</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>Redo changes</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>Refine this message</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>Relaxed, professional language for colleagues</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>Remove and quit</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>Remove downloaded models</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>Remove models and quit?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>Removing models closes the app. The next launch downloads any required models again.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>Replaced</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>Reply email (optional)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>Reply intent (optional)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Reset to default</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>Restore previous result</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>Restore the result, writing notes and editing request from before the last changes</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>Result appears here</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>Revise message</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>Rewrite my text</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>Search by name</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>Select a passage in the source</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Send feedback</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>Server file missing</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Server %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>Shortcut set</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>Show notes</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>Show Spelling and Grammar</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>Show Substitutions</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>Smart Copy/Paste</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>Smart Dashes</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>Smart Links</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>Smart Quotes</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>Some targets need attention</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>Speaking</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Speech</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>Spelling and Grammar</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>Start download</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>Start from the situation again</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>Start Speaking</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>starting</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>Stop Speaking</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>Substitutions</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>Tell me when a new version is available.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>Terms not preserved exactly in the result: </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Terms of Use</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>Text Replacement</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>Text to read aloud in meetings and presentations</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>Thank you for sharing your feedback.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>The AI runtime is missing. Reinstall the AI runtime.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>The AI service did not answer. Check its address and that it is running.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>The local AI took too long to answer. Try again.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>The model declined this text</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>The system model is not available on this device.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Third-Party Notices</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>This document is shown in English.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>This text is too long for the local AI. Try a shorter part.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>Tone</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>Transformations</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>Translation and correction run on this device. Check AI results before using them.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>unavailable</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>Undo deletion</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>Unlinked — not applied</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>Unverified tone, language, or target</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>Use Selection for Find</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>Version 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>Version %1 is available.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>View Licenses</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>Waiting for download…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>Whole text</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>Writing context</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>Writing notes</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>Writing request or received message</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>Your settings and writing history will be kept.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · same</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>Selected passage only</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>More actions</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>No terms or notes yet</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>Show a notice when a new version is available</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(data folder not found)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Gemma 4 license</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Gemma Terms of Use</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>Prohibited Use Policy</translation>
    </message>
</context>
</TS>
