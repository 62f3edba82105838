<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>关于 %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>大约还需 %1 小时</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>大约还需 %1 分钟</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>请加上 Alt 或 Ctrl 等修饰键</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>为这段文字添加背景说明</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>添加背景</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>添加输出语言</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>缺少 AI 模型文件。请检查安装位置。</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>窗口置顶</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>该快捷键已被其他程序占用</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>下次启动应用时生效。</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>可以验证其他应用中的原始文本框时可用</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>前置全部窗口</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>可删除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>首字母大写</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>获取所选文本</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>随意</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>更改目标</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>更改目标</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>立即检查文稿</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>检查拼写和语法</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>键入时检查拼写</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>请检查电子邮件地址。</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>正在检查文件…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>正在检查已安装的文件…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>检查中</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>清除所有背景</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>清除要求</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>收起备注</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>撰写消息</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>连接中断，正在重试…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>已复制</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>请先应用或清除写作备注，然后再切换任务。</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>所有模型写出的文本相同，因此无需评价</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>仅复制</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>自动纠正拼写</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>无法检查已安装的文件。请重新设置。</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>无法载入文档。</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>无法打开链接。</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>无法保存</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>无法发送你的反馈。请稍后再试。</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>无法验证原始文本框。结果已复制，请手动粘贴。</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>暂时无法发送。联网后会自动发送。</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>数据检测器</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>描述要写的内容。如果是收到的消息，请在意图栏中说明如何回复。</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>桌面集成失败</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>界面语言</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>私信</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>不将此请求保存到使用记录</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>找不到文档。</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>不记录</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>完成编辑</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>下载已取消。重试即可继续下载。</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>下载缺少的 AI 文件后，即可离线翻译和编辑。
大约 %1，可随时暂停和继续。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>已下载的模型</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>正在下载 AI 模型…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>正在下载所需文件…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>例如：给客户的进度更新</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>例如：保留我的语气，让行文更流畅</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>例如：语气平和一些，或更简短</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>修改</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>修改要求</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>仅适用于英语和韩语输出（未运行）</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>进入全屏幕</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>输入要翻译或改写的文本</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>此为本次下载的预估时间，之后还需检查文件并安装。</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>正在估算剩余时间…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>评估备注</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>已排除的应用</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>无法读取 %1 中的选中内容，已改为显示剪贴板中的文本；按 Ctrl+R 即可使用。</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>无法读取选中内容，已改为显示剪贴板中的文本；按 Ctrl+R 即可使用。</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>退出全屏幕</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>说明你想表达的意思</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>目前无法提交反馈。</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>查找并替换…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>查找下一个</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>查找上一个</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>查找…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>正在完成设置…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>适合正式文件的书面用语</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>正式</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>准备开始写作</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>全局快捷键不可用，请在设置中选择其他快捷键。</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>全局快捷键</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>结果不错</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
首次启动时下载，并在本设备上运行。完整许可证文本如下。</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>隐藏其他</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>隐藏 %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>要怎么改？</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>如果粘贴了消息，请说明如何回复，例如：热情地表示感谢。</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>如需回复，请填写电子邮件地址。我们只会用它回复你的消息。</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>不带敬语词尾的韩语非敬语（半语）</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>跳到所选内容</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>在整段文本中保持该术语的写法不变</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>剩余不到 1 分钟</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>许可证</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>关联到所选内容</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>已关联的外部模型（保留）</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>本地 AI 无法启动。请重新启动应用。</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>本地 AI 已停止。请重新启动后继续。</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>变为小写</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>变为大写</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>标记为术语</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>缺少模型文件</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>模型加载超时</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>模型存储</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Velkarion Dev 或 Release 也在使用的模型会保留。从其他文件夹关联的文件不会被删除。</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>下一条输入</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>下一处</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>尚无说明</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>没有匹配的许可证。</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>磁盘空间不足。请释放空间后重试。</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>原文中没有</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>撰写时不运行</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>只获取到部分原文。请复制结果并手动粘贴。</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>打开 Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>可选</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>输出语言</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>输出被截断，使用前请检查</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>粘贴并匹配样式</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>粘贴回原应用</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>待应用的更改</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>请检查所需文件是否已安装。</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>请填写反馈内容。</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>请下载运行应用所需的文件。
大约 %1。</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>面向客户和外部联系人的礼貌、专业用语</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>结果不佳</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>PR 评论</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>请按下快捷键…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>按 %1 发送</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>上一条输入</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>退出 %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>不重新生成，直接重新应用已保存的结果、写作备注和修改要求</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>重做更改</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>润色此消息</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>面向同事的轻松而专业的用语</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>删除并退出</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>删除已下载的模型</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>删除模型并退出？</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>删除模型后应用将关闭。下次启动时会重新下载所需模型。</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>已替换</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>回复邮箱（可选）</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>回复意图（可选）</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>恢复上一个结果</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>恢复上次更改前的结果、写作备注和修改要求</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>结果将显示在这里</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>修改消息</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>改写我的文本</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>按名称搜索</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>请在原文中选择一段文字</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>发送反馈</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>正在发送…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>缺少服务器文件</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>服务器 %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>服务</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>快捷键已设置</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>全部显示</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>显示备注</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>显示拼写和语法</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>显示替换</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>智能复制/粘贴</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>智能破折号</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>智能链接</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>智能引号</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>部分项目需要处理</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>演讲</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>语音</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>拼写和语法</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>开始下载</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>从情境重新开始</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>开始朗读</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>启动中</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>停止朗读</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>已停止。</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>有新版本时通知我。</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>结果中未原样保留的术语：</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>使用条款</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>文本替换</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>在会议和演示中朗读的文本</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>感谢你的反馈。</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>AI 模型正在加载。打开应用后，启动可能需要约 30 秒。准备就绪后，后续请求会更快。</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>缺少 AI 运行时。请重新安装 AI 运行时。</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>AI 服务没有响应。请检查其地址以及它是否正在运行。</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>本地 AI 响应时间过长。请重试。</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>模型拒绝处理此文本</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>此设备上无法使用系统模型。</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>根据条款，Gemma 4 适用 Apache 2.0。旧版模型的使用限制不会自动适用于 Gemma 4。</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>第三方声明</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>此文档以英文显示。</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>文本太长，本地 AI 无法处理。请尝试较短的部分。</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>语气</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>转换</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>翻译和校对均在本设备上运行。使用 AI 结果前请先检查。</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>不可用</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>撤销删除</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>已取消关联，未应用</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>语气、语言或目标未经验证</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>使用所选内容查找</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>无法启动 Velkarion。

%1

设置：%2
现有设置未被覆盖。</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>版本 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>新版本 %1 已可下载。</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>查看许可证</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>正在等待下载…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>全文</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>写作情境</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>写作备注</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>写作要求或收到的消息</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>你的设置和写作记录将会保留。</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · 相同</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>View</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>仅限所选段落</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>更多操作</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>还没有术语或备注</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>有新版本时提醒我</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>（找不到数据文件夹）</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Gemma 4 许可证</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Gemma 使用条款</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>禁止使用政策</translation>
    </message>
</context>
</TS>
