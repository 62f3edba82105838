<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>關於 %1</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>大約還需 %1 小時</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>大約還需 %1 分鐘</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>請加上 Alt 或 Ctrl 等輔助鍵</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>為這段文字補充背景說明</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>加入背景</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>加入輸出語言</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>找不到 AI 模型檔案。請檢查安裝位置。</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>視窗置頂</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>這個快速鍵已被其他程式使用</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>下次啟動 App 時生效。</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>能驗證其他 App 中的原始文字欄位時才可使用</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>將此程式所有視窗移至最前</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>可移除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>首字大寫</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>擷取所選文字</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>輕鬆</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>變更目標</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>變更目標</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>立即檢查文件</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>檢查拼字與文法</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>輸入時檢查拼字</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>請檢查電子郵件地址。</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>正在檢查檔案…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>正在檢查已安裝的檔案…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>檢查中</translation>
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
        <translation>收合備註</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>撰寫訊息</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>連線中斷，正在重試…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>已複製</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>請先套用或清除寫作備註，再切換任務。</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>所有模型寫出的文字相同，因此無需評分</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>僅複製</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>自動更正拼字</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>無法檢查已安裝的檔案。請重新設定。</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>無法載入文件。</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>無法開啟連結。</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>無法儲存</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>無法傳送你的意見回饋。請稍後再試。</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>無法驗證原始文字欄位。結果已複製，請手動貼上。</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>目前無法傳送。連上網路後會自動傳送。</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>資料偵測器</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>說明要寫的內容。如果是收到的訊息，請在意圖欄位中說明要如何回覆。</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>桌面整合失敗</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>介面語言</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>私訊</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>不要將這個要求儲存到使用紀錄</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>找不到文件。</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>不記錄</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>完成編輯</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>已取消下載。重試即可接續下載。</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>下載完成</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>下載缺少的 AI 檔案後，即可離線翻譯與編輯。
大約 %1，可隨時暫停與繼續。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>已下載的模型</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>正在下載 AI 模型…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>正在下載必要檔案…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>例如：給客戶的進度更新</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>例如：保留我的語氣，讓行文更流暢</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>例如：語氣平穩一點，或再短一點</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>編輯</translation>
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
        <translation>電子郵件</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>僅適用於英文與韓文輸出（未執行）</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>進入全螢幕</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>輸入要翻譯或改寫的文字</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>這是本次下載的預估時間，之後還需要檢查檔案並安裝。</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>正在估算剩餘時間…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>評估備註</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>已排除的 App</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>無法讀取 %1 中的選取內容，已改為顯示剪貼簿中的文字；按 Ctrl+R 即可使用。</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>無法讀取選取內容，已改為顯示剪貼簿中的文字；按 Ctrl+R 即可使用。</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>結束全螢幕</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>說明你想表達的意思</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>目前無法提供意見回饋。</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>尋找與取代…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>找下一個</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>找上一個</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>尋找</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>尋找…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>正在完成設定…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>適用於正式文件的書面用語</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>正式</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>準備開始寫作</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>無法使用全域快速鍵，請在設定中選擇其他快速鍵。</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>全域快速鍵</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>結果不錯</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
首次啟動時下載，並在這部裝置上執行。完整授權條款如下。</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>輔助說明</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>隱藏其他</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>隱藏 %1</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>要怎麼修改？</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>如果貼上了訊息，請說明要如何回覆，例如：熱情地表達感謝。</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>如需回覆，請輸入電子郵件地址。我們只會用它來回覆你的訊息。</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>不帶敬語詞尾的韓文非敬語（半語）</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>跳至所選範圍</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>在整段文字中維持這個詞彙的寫法</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>剩不到 1 分鐘</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>授權</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>連結到所選範圍</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>已連結的外部模型（保留）</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>本機 AI 無法啟動。請重新啟動 App。</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>本機 AI 已停止。請重新啟動後繼續。</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>轉成小寫</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>轉成大寫</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>標示為詞彙</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>縮到最小</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>找不到模型檔案</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>模型載入逾時</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>模型儲存空間</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Velkarion Dev 或 Release 也在使用的模型會保留。從其他資料夾連結的檔案不會刪除。</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>下一筆輸入</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>下一處</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>尚無說明</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>沒有符合的授權。</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>磁碟空間不足。請釋放空間後重試。</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>原文中沒有</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>撰寫時不執行</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>只擷取到部分原文。請複製結果並手動貼上。</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>開啟 Velkarion</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>選填</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>輸出語言</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>輸出內容遭到截斷，使用前請檢查</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>貼上並符合樣式</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>貼回原本的 App</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>待套用的變更</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>請確認必要檔案已安裝。</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>請填寫回饋內容。</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>請下載執行 App 所需的檔案。
大約 %1。</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>對客戶與外部聯絡人使用的禮貌、專業用語</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>結果不佳</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>PR 留言</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>請按下快速鍵…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>按 %1 傳送</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>上一筆輸入</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隱私權政策</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>結束 %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>就緒</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>不重新產生，直接重新套用已儲存的結果、寫作備註與修改要求</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>重做變更</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>潤飾這則訊息</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>對同事使用的輕鬆而專業的用語</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>移除並結束</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>移除已下載的模型</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>要移除模型並結束嗎？</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>移除模型後 App 會關閉。下次啟動時會重新下載必要的模型。</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>取代</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>已取代</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>回覆用電子郵件（選填）</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>回覆意圖（選填）</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>重設為預設值</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>復原上一個結果</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>復原上次變更前的結果、寫作備註與修改要求</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>結果會顯示在這裡</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>修改訊息</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>改寫我的文字</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>執行</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>依名稱搜尋</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>請在原文中選取一段文字</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>傳送意見回饋</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>傳送</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>正在傳送…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>找不到伺服器檔案</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>伺服器 %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>服務</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>已設定快速鍵</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>顯示全部</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>顯示備註</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>顯示拼字與文法</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>顯示替代</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>智慧型複製/貼上</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>智慧型破折號</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>智慧型連結</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>智慧型引號</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>有些項目需要處理</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>口說</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>語音</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>拼字與文法</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>開始下載</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>從情境重新開始</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>開始朗讀</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>啟動中</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>停止朗讀</translation>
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
        <translation>替代</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>有新版本時通知我。</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>結果中未原樣保留的詞彙：</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>使用條款</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>文字替代</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>在會議與簡報中朗讀的文字</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>感謝你提供意見回饋。</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>AI 模型正在載入。開啟 App 後，啟動可能需要約 30 秒。準備就緒後，之後的要求會更快。</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>找不到 AI 執行環境。請重新安裝 AI 執行環境。</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>AI 服務沒有回應。請檢查其位址以及它是否正在執行。</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>本機 AI 回應時間過長。請再試一次。</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>模型拒絕處理這段文字</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>此裝置上無法使用系統模型。</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>依據條款，Gemma 4 適用 Apache 2.0。舊版模型的使用限制不會自動套用到 Gemma 4。</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>第三方聲明</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>這份文件以英文顯示。</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>這段文字太長，本機 AI 無法處理。請改用較短的段落。</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>語氣</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>轉換</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>翻譯與校正都在這部裝置上執行。使用 AI 結果前請先檢查。</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>無法使用</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>復原刪除</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>還原</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>已取消連結，未套用</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>語氣、語言或目標未經驗證</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>使用所選範圍尋找</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>無法啟動 Velkarion。

%1

設定：%2
現有設定未被覆寫。</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>版本 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>新版本 %1 已可下載。</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>檢視授權</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>正在等待下載…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>全文</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>視窗</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>寫作情境</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>寫作備註</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>寫作要求或收到的訊息</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>你的設定與寫作紀錄會保留。</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · 相同</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>View</source>
        <translation>顯示方式</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>僅限所選段落</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>更多動作</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>還沒有詞彙或備註</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>有新版本時通知我</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>（找不到資料目錄）</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Gemma 4 授權</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Gemma 使用條款</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>禁止使用政策</translation>
    </message>
</context>
</TS>
