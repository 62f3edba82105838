<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="en">
<context>
    <name>Velkarion</name>
    <message>
        <source>About %1</source>
        <translation>%1 정보</translation>
    </message>
    <message>
        <source>about %1 hr left</source>
        <translation>약 %1시간 남음</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>약 %1분 남음</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Add a modifier such as Alt or Ctrl</source>
        <translation>Alt나 Ctrl 같은 보조 키를 함께 눌러 주세요</translation>
    </message>
    <message>
        <source>Add context for this text</source>
        <translation>이 텍스트에 대한 맥락을 추가하세요</translation>
    </message>
    <message>
        <source>Add context</source>
        <translation>맥락 추가</translation>
    </message>
    <message>
        <source>Add output language</source>
        <translation>출력 언어 추가</translation>
    </message>
    <message>
        <source>AI model files are missing. Check the installation location.</source>
        <translation>AI 모델 파일이 없어요. 설치 위치를 확인해 주세요.</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>항상 위에 표시</translation>
    </message>
    <message>
        <source>Another program is using that shortcut</source>
        <translation>다른 프로그램이 이 단축키를 사용 중이에요</translation>
    </message>
    <message>
        <source>Applies the next time the app starts.</source>
        <translation>앱을 다시 시작하면 적용돼요.</translation>
    </message>
    <message>
        <source>Available when the original text field in another app can be verified</source>
        <translation>다른 앱의 원래 입력란이 확인되면 사용할 수 있어요</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>모두 앞으로 가져오기</translation>
    </message>
    <message>
        <source>Can remove</source>
        <translation>삭제 가능</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Capitalize</source>
        <translation>첫 글자를 대문자로</translation>
    </message>
    <message>
        <source>Capture selection</source>
        <translation>선택 영역 가져오기</translation>
    </message>
    <message>
        <source>Casual</source>
        <translation>편하게</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>picker</comment>
        <translation>용도 변경</translation>
    </message>
    <message>
        <source>Change target</source>
        <comment>note</comment>
        <translation>연결 위치 변경</translation>
    </message>
    <message>
        <source>Check Document Now</source>
        <translation>지금 문서 검사</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>Check Grammar With Spelling</source>
        <translation>철자와 함께 문법 검사</translation>
    </message>
    <message>
        <source>Check Spelling While Typing</source>
        <translation>입력하는 동안 철자 검사</translation>
    </message>
    <message>
        <source>Check your email address.</source>
        <translation>이메일 주소를 확인해 주세요.</translation>
    </message>
    <message>
        <source>Checking files…</source>
        <translation>파일 확인 중…</translation>
    </message>
    <message>
        <source>Checking installed files…</source>
        <translation>설치된 파일 확인 중…</translation>
    </message>
    <message>
        <source>checking</source>
        <translation>확인 중</translation>
    </message>
    <message>
        <source>Clear all context</source>
        <translation>모든 맥락 지우기</translation>
    </message>
    <message>
        <source>Clear request</source>
        <translation>요청 지우기</translation>
    </message>
    <message>
        <source>Collapse notes</source>
        <translation>메모 접기</translation>
    </message>
    <message>
        <source>Compose a message</source>
        <translation>메시지 작성</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>연결됨</translation>
    </message>
    <message>
        <source>Connection interrupted. Retrying…</source>
        <translation>연결이 끊겼어요. 다시 시도하는 중…</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>복사했어요</translation>
    </message>
    <message>
        <source>Apply or clear the writing notes first, then switch the task.</source>
        <translation>먼저 작성 메모를 적용하거나 지운 다음 작업을 바꿔 주세요.</translation>
    </message>
    <message>
        <source>Every model wrote the same text, so there is nothing to rate</source>
        <translation>모든 모델이 같은 텍스트를 작성해서 평가할 내용이 없어요</translation>
    </message>
    <message>
        <source>Copy only</source>
        <translation>복사만</translation>
    </message>
    <message>
        <source>Correct Spelling Automatically</source>
        <translation>자동으로 철자 수정</translation>
    </message>
    <message>
        <source>Could not check installed files. Retry setup.</source>
        <translation>설치된 파일을 확인하지 못했어요. 설치를 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>Could not load the document.</source>
        <translation>문서를 불러오지 못했어요.</translation>
    </message>
    <message>
        <source>Could not open the link.</source>
        <translation>링크를 열지 못했어요.</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>저장하지 못했어요</translation>
    </message>
    <message>
        <source>Could not send your feedback. Please try again shortly.</source>
        <translation>피드백을 보내지 못했어요. 잠시 후 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>Could not verify the original text field. The result was copied; paste it manually.</source>
        <translation>원래 입력란을 확인하지 못했어요. 결과를 복사했으니 직접 붙여 넣어 주세요.</translation>
    </message>
    <message>
        <source>Couldn't send right now. We'll send it automatically when connected.</source>
        <translation>지금은 보내지 못했어요. 연결되면 자동으로 보낼게요.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>어둡게</translation>
    </message>
    <message>
        <source>Data Detectors</source>
        <translation>데이터 감지기</translation>
    </message>
    <message>
        <source>Describe what to write. For a received message, add a reply instruction in the intent field.</source>
        <translation>무엇을 쓸지 설명해 주세요. 받은 메시지라면 답장 의도 칸에 답장 방향을 적어 주세요.</translation>
    </message>
    <message>
        <source>Desktop integration failed</source>
        <translation>데스크톱 연동에 실패했어요</translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation>표시 언어</translation>
    </message>
    <message>
        <source>DM</source>
        <translation>DM</translation>
    </message>
    <message>
        <source>Do not save this request to the usage log</source>
        <translation>이 요청은 사용 기록에 저장하지 않아요</translation>
    </message>
    <message>
        <source>Document not found.</source>
        <translation>문서를 찾을 수 없어요.</translation>
    </message>
    <message>
        <source>Don't log</source>
        <translation>기록 안 함</translation>
    </message>
    <message>
        <source>Done editing</source>
        <translation>수정 완료</translation>
    </message>
    <message>
        <source>Download cancelled. Retry to resume.</source>
        <translation>다운로드를 취소했어요. 다시 시도하면 이어서 받아요.</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>다운로드 완료</translation>
    </message>
    <message>
        <source>Download the missing AI files to translate and edit offline.
About %1—you can pause and resume anytime.</source>
        <translation>누락된 AI 파일을 다운로드하면 인터넷 없이 번역·교정할 수 있어요.
약 %1이며, 중간에 멈춰도 이어받을 수 있어요.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>다운로드</translation>
    </message>
    <message>
        <source>Downloaded models</source>
        <translation>다운로드한 모델</translation>
    </message>
    <message>
        <source>Downloading AI model…</source>
        <translation>AI 모델 다운로드 중…</translation>
    </message>
    <message>
        <source>Downloading required files…</source>
        <translation>필요한 파일 다운로드 중…</translation>
    </message>
    <message>
        <source>e.g. A status update for a customer</source>
        <translation>예: 고객에게 보내는 진행 상황 안내</translation>
    </message>
    <message>
        <source>e.g. Keep my tone, improve flow</source>
        <translation>예: 말투는 그대로, 흐름은 자연스럽게</translation>
    </message>
    <message>
        <source>e.g. Less excited, or shorter</source>
        <translation>예: 좀 더 차분하게, 또는 더 짧게</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>menu</comment>
        <translation>편집</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>button</comment>
        <translation>수정</translation>
    </message>
    <message>
        <source>Editing request</source>
        <translation>수정 요청</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>이메일</translation>
    </message>
    <message>
        <source>English and Korean output only (not run)</source>
        <translation>영어와 한국어 출력만 지원 (실행 안 됨)</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>전체 화면 시작</translation>
    </message>
    <message>
        <source>Enter text to translate or rewrite</source>
        <translation>번역하거나 다듬을 텍스트를 입력하세요</translation>
    </message>
    <message>
        <source>Estimate for this download. File checking and installation follow.</source>
        <translation>이 다운로드의 예상 시간이에요. 이후 파일 확인과 설치가 이어져요.</translation>
    </message>
    <message>
        <source>Estimating time remaining…</source>
        <translation>남은 시간 계산 중…</translation>
    </message>
    <message>
        <source>Evaluation note</source>
        <translation>평가 메모</translation>
    </message>
    <message>
        <source>Excluded app</source>
        <translation>제외된 앱이라 가져오지 않았어요</translation>
    </message>
    <message>
        <source>Could not read the selection in %1. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>%1에서 선택한 텍스트를 읽지 못해 클립보드의 텍스트를 대신 보여 드려요. 사용하려면 Ctrl+R을 눌러 주세요.</translation>
    </message>
    <message>
        <source>Could not read the selection. The clipboard text is shown instead; press Ctrl+R to use it.</source>
        <translation>선택한 텍스트를 읽지 못해 클립보드의 텍스트를 대신 보여 드려요. 사용하려면 Ctrl+R을 눌러 주세요.</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>전체 화면 종료</translation>
    </message>
    <message>
        <source>Explain what you mean</source>
        <translation>의도한 뜻을 설명해 주세요</translation>
    </message>
    <message>
        <source>Feedback is currently unavailable.</source>
        <translation>지금은 피드백을 보낼 수 없어요.</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>피드백</translation>
    </message>
    <message>
        <source>Find and Replace…</source>
        <translation>찾기 및 대치…</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>다음 찾기</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>이전 찾기</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>찾기</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>찾기…</translation>
    </message>
    <message>
        <source>Finishing setup…</source>
        <translation>설치 마무리 중…</translation>
    </message>
    <message>
        <source>Formal language for official documents</source>
        <translation>공식 문서에 맞는 격식 있는 표현</translation>
    </message>
    <message>
        <source>Formal</source>
        <translation>격식 있게</translation>
    </message>
    <message>
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message>
        <source>Get ready to write</source>
        <translation>글쓰기 준비</translation>
    </message>
    <message>
        <source>Global shortcut is unavailable; choose another shortcut in Settings.</source>
        <translation>전역 단축키를 사용할 수 없어요. 설정에서 다른 단축키를 선택해 주세요.</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>전역 단축키</translation>
    </message>
    <message>
        <source>Good result</source>
        <translation>좋은 결과</translation>
    </message>
    <message>
        <source>Google · Apache License 2.0
Downloaded at first launch and run on this device. Full license text follows.</source>
        <translation>Google · Apache License 2.0
처음 실행할 때 다운로드되어 이 기기에서 실행돼요. 라이선스 전문은 아래에 있어요.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>Hide Others</source>
        <translation>기타 가리기</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>%1 가리기</translation>
    </message>
    <message>
        <source>How should this change?</source>
        <translation>어떻게 바꿀까요?</translation>
    </message>
    <message>
        <source>If you pasted a message, say how to respond, e.g. thank them warmly.</source>
        <translation>붙여 넣은 메시지가 있다면 어떻게 답할지 적어 주세요. 예: 따뜻하게 감사 인사하기</translation>
    </message>
    <message>
        <source>If you would like a reply, enter your email. We only use it to respond to your message.</source>
        <translation>답장을 받으려면 이메일을 입력해 주세요. 답장할 때만 사용해요.</translation>
    </message>
    <message>
        <source>Informal Korean without honorific endings (banmal)</source>
        <translation>존댓말 어미 없이 편하게 쓰는 반말</translation>
    </message>
    <message>
        <source>Jump to Selection</source>
        <translation>선택 항목으로 이동</translation>
    </message>
    <message>
        <source>Keep this term’s exact spelling throughout this text</source>
        <translation>이 텍스트 전체에서 이 용어의 표기를 그대로 유지해요</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>1분 미만 남음</translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation>라이선스</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>밝게</translation>
    </message>
    <message>
        <source>Link to selection</source>
        <translation>선택 영역에 연결</translation>
    </message>
    <message>
        <source>Linked external models (kept)</source>
        <translation>연결된 외부 모델 (유지됨)</translation>
    </message>
    <message>
        <source>Local AI could not start. Please restart the app.</source>
        <translation>로컬 AI를 시작하지 못했어요. 앱을 다시 시작해 주세요.</translation>
    </message>
    <message>
        <source>Local AI is stopped. Start it again to continue.</source>
        <translation>로컬 AI가 멈춰 있어요. 계속하려면 다시 시작해 주세요.</translation>
    </message>
    <message>
        <source>Make Lower Case</source>
        <translation>소문자로 만들기</translation>
    </message>
    <message>
        <source>Make Upper Case</source>
        <translation>대문자로 만들기</translation>
    </message>
    <message>
        <source>Mark as term</source>
        <translation>용어로 지정</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>최소화</translation>
    </message>
    <message>
        <source>Model file missing</source>
        <translation>모델 파일이 없어요</translation>
    </message>
    <message>
        <source>Model loading timed out</source>
        <translation>모델을 불러오는 시간이 초과됐어요</translation>
    </message>
    <message>
        <source>Model storage</source>
        <translation>모델 저장소</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>모델</translation>
    </message>
    <message>
        <source>Models also used by Velkarion Dev or Release are kept. Files linked from other folders are not deleted.</source>
        <translation>Velkarion Dev나 Release에서도 쓰는 모델은 남겨 둬요. 다른 폴더에서 연결한 파일은 삭제하지 않아요.</translation>
    </message>
    <message>
        <source>Next input</source>
        <translation>다음 입력</translation>
    </message>
    <message>
        <source>Next occurrence</source>
        <translation>다음 위치</translation>
    </message>
    <message>
        <source>No explanation yet</source>
        <translation>아직 설명이 없어요</translation>
    </message>
    <message>
        <source>No matching licenses.</source>
        <translation>일치하는 라이선스가 없어요.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free up space, then retry.</source>
        <translation>디스크 공간이 부족해요. 공간을 확보한 뒤 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>Not in source</source>
        <translation>원문에 없음</translation>
    </message>
    <message>
        <source>Not run when composing</source>
        <translation>작성 모드에서는 실행 안 됨</translation>
    </message>
    <message>
        <source>Only part of the source text was captured. Copy the result and paste it manually.</source>
        <translation>원문의 일부만 가져왔어요. 결과를 복사해서 직접 붙여 넣어 주세요.</translation>
    </message>
    <message>
        <source>Open Velkarion</source>
        <translation>벨카리온 열기</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>선택 사항</translation>
    </message>
    <message>
        <source>Output language</source>
        <translation>출력 언어</translation>
    </message>
    <message>
        <source>Output was cut off; review before use</source>
        <translation>출력이 중간에 끊겼어요. 사용하기 전에 확인해 주세요.</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>붙여넣고 스타일 일치시키기</translation>
    </message>
    <message>
        <source>Paste back into the original app</source>
        <translation>원래 앱에 다시 붙여 넣기</translation>
    </message>
    <message>
        <source>Pending changes</source>
        <translation>적용 대기 중인 변경 사항</translation>
    </message>
    <message>
        <source>Please check that the required files are installed.</source>
        <translation>필요한 파일이 설치되어 있는지 확인해 주세요.</translation>
    </message>
    <message>
        <source>Please complete your response.</source>
        <translation>내용을 입력해 주세요.</translation>
    </message>
    <message>
        <source>Please download the files needed to run the app.
About %1.</source>
        <translation>실행에 필요한 파일을 다운로드해 주세요.
약 %1입니다.</translation>
    </message>
    <message>
        <source>Polite, professional language for clients and external contacts</source>
        <translation>고객이나 외부 파트너에게 쓰는 정중하고 전문적인 표현</translation>
    </message>
    <message>
        <source>Poor result</source>
        <translation>아쉬운 결과</translation>
    </message>
    <message>
        <source>PR comment</source>
        <translation>PR 코멘트</translation>
    </message>
    <message>
        <source>Press the shortcut…</source>
        <translation>단축키를 누르세요…</translation>
    </message>
    <message>
        <source>Press %1 to send</source>
        <translation>%1 버튼을 누르면 보냄</translation>
    </message>
    <message>
        <source>Previous input</source>
        <translation>이전 입력</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>%1 종료</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>준비됨</translation>
    </message>
    <message>
        <source>Reapply the saved result, writing notes and editing request without generating again</source>
        <translation>다시 생성하지 않고 저장된 결과, 작성 메모, 수정 요청을 다시 적용해요</translation>
    </message>
    <message>
        <source>Redo changes</source>
        <translation>변경 다시 적용</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>실행 복귀</translation>
    </message>
    <message>
        <source>Refine this message</source>
        <translation>이 메시지 다듬기</translation>
    </message>
    <message>
        <source>Relaxed, professional language for colleagues</source>
        <translation>동료에게 쓰는 편안하면서도 전문적인 표현</translation>
    </message>
    <message>
        <source>Remove and quit</source>
        <translation>삭제 후 종료</translation>
    </message>
    <message>
        <source>Remove downloaded models</source>
        <translation>다운로드한 모델 삭제</translation>
    </message>
    <message>
        <source>Remove models and quit?</source>
        <translation>모델을 삭제하고 종료할까요?</translation>
    </message>
    <message>
        <source>Removing models closes the app. The next launch downloads any required models again.</source>
        <translation>모델을 삭제하면 앱이 종료돼요. 다음에 실행할 때 필요한 모델을 다시 다운로드해요.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>바꾸기</translation>
    </message>
    <message>
        <source>Replaced</source>
        <translation>바꿨어요</translation>
    </message>
    <message>
        <source>Reply email (optional)</source>
        <translation>답장받을 이메일 (선택)</translation>
    </message>
    <message>
        <source>Reply intent (optional)</source>
        <translation>답장 의도 (선택)</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>기본값으로 재설정</translation>
    </message>
    <message>
        <source>Restore previous result</source>
        <translation>이전 결과 복원</translation>
    </message>
    <message>
        <source>Restore the result, writing notes and editing request from before the last changes</source>
        <translation>마지막 변경 전의 결과, 작성 메모, 수정 요청을 복원해요</translation>
    </message>
    <message>
        <source>Result appears here</source>
        <translation>결과가 여기에 표시돼요</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>Revise message</source>
        <translation>메시지 수정</translation>
    </message>
    <message>
        <source>Rewrite my text</source>
        <translation>내 글 다듬기</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>실행</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Search by name</source>
        <translation>이름으로 검색</translation>
    </message>
    <message>
        <source>Select a passage in the source</source>
        <translation>원문에서 구절을 선택하세요</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>피드백 보내기</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>보내기</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>보내는 중…</translation>
    </message>
    <message>
        <source>Server file missing</source>
        <translation>서버 파일이 없어요</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>서버 %1</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>서비스</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>설정…</translation>
    </message>
    <message>
        <source>Shortcut set</source>
        <translation>단축키를 설정했어요</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>모두 보기</translation>
    </message>
    <message>
        <source>Show notes</source>
        <translation>메모 펼치기</translation>
    </message>
    <message>
        <source>Show Spelling and Grammar</source>
        <translation>철자 및 문법 보기</translation>
    </message>
    <message>
        <source>Show Substitutions</source>
        <translation>대치 보기</translation>
    </message>
    <message>
        <source>Smart Copy/Paste</source>
        <translation>스마트 복사하기/붙여넣기</translation>
    </message>
    <message>
        <source>Smart Dashes</source>
        <translation>스마트 대시</translation>
    </message>
    <message>
        <source>Smart Links</source>
        <translation>스마트 링크</translation>
    </message>
    <message>
        <source>Smart Quotes</source>
        <translation>스마트 인용 부호</translation>
    </message>
    <message>
        <source>Some targets need attention</source>
        <translation>확인이 필요한 항목이 있어요</translation>
    </message>
    <message>
        <source>Speaking</source>
        <translation>발표</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>말하기</translation>
    </message>
    <message>
        <source>Spelling and Grammar</source>
        <translation>철자 및 문법</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>다운로드 시작</translation>
    </message>
    <message>
        <source>Start from the situation again</source>
        <translation>상황부터 다시 시작</translation>
    </message>
    <message>
        <source>Start Speaking</source>
        <translation>말하기 시작</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>시작 중</translation>
    </message>
    <message>
        <source>Stop Speaking</source>
        <translation>말하기 중단</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>중지</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>중지됨</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>중지했어요.</translation>
    </message>
    <message>
        <source>Substitutions</source>
        <translation>대치</translation>
    </message>
    <message>
        <source>System</source>
        <translation>시스템 설정</translation>
    </message>
    <message>
        <source>Tell me when a new version is available.</source>
        <translation>새 버전이 나오면 알려 드려요.</translation>
    </message>
    <message>
        <source>Terms not preserved exactly in the result: </source>
        <translation>결과에 그대로 유지되지 않은 용어: </translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>이용약관</translation>
    </message>
    <message>
        <source>Text Replacement</source>
        <translation>텍스트 대치</translation>
    </message>
    <message>
        <source>Text to read aloud in meetings and presentations</source>
        <translation>회의나 발표에서 소리 내어 읽을 글</translation>
    </message>
    <message>
        <source>Thank you for sharing your feedback.</source>
        <translation>소중한 의견 감사합니다.</translation>
    </message>
    <message>
        <source>The AI model is loading. Startup can take about 30 seconds when the app is opened. Once ready, later requests will be faster.</source>
        <translation>AI 모델을 불러오는 중이에요. 앱을 연 직후에는 준비하는 데 30초 정도 걸릴 수 있어요. 준비가 끝나면 이후 요청은 더 빨라져요.</translation>
    </message>
    <message>
        <source>The AI runtime is missing. Reinstall the AI runtime.</source>
        <translation>AI 런타임이 없어요. AI 런타임을 다시 설치해 주세요.</translation>
    </message>
    <message>
        <source>The AI service did not answer. Check its address and that it is running.</source>
        <translation>AI 서비스가 응답하지 않았어요. 주소와 서비스 실행 여부를 확인해 주세요.</translation>
    </message>
    <message>
        <source>The local AI took too long to answer. Try again.</source>
        <translation>로컬 AI의 응답이 너무 오래 걸렸어요. 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>The model declined this text</source>
        <translation>모델이 이 텍스트 처리를 거절했어요</translation>
    </message>
    <message>
        <source>The system model is not available on this device.</source>
        <translation>이 기기에서는 시스템 모델을 사용할 수 없어요.</translation>
    </message>
    <message>
        <source>The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4.</source>
        <translation>약관에 따라 Gemma 4에는 Apache 2.0이 적용돼요. 이전 모델의 사용 제한은 Gemma 4에 자동으로 적용되지 않아요.</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>테마</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>타사 고지</translation>
    </message>
    <message>
        <source>This document is shown in English.</source>
        <translation>이 문서는 영어로 표시돼요.</translation>
    </message>
    <message>
        <source>This text is too long for the local AI. Try a shorter part.</source>
        <translation>로컬 AI가 처리하기에 텍스트가 너무 길어요. 더 짧게 나눠서 시도해 주세요.</translation>
    </message>
    <message>
        <source>Tone</source>
        <translation>말투</translation>
    </message>
    <message>
        <source>Transformations</source>
        <translation>변형</translation>
    </message>
    <message>
        <source>Translation and correction run on this device. Check AI results before using them.</source>
        <translation>번역과 교정은 이 기기에서 실행돼요. AI 결과는 사용하기 전에 확인해 주세요.</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>사용할 수 없음</translation>
    </message>
    <message>
        <source>Undo deletion</source>
        <translation>삭제 취소</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>실행 취소</translation>
    </message>
    <message>
        <source>Unlinked — not applied</source>
        <translation>연결 끊김 — 적용 안 됨</translation>
    </message>
    <message>
        <source>Unverified tone, language, or target</source>
        <translation>검증되지 않은 말투, 언어 또는 용도</translation>
    </message>
    <message>
        <source>Use Selection for Find</source>
        <translation>선택 항목으로 찾기</translation>
    </message>
    <message>
        <source>Velkarion could not start.

%1

Settings: %2
Existing settings have not been overwritten.</source>
        <translation>Velkarion을 시작하지 못했습니다.

%1

설정: %2
기존 설정은 덮어쓰지 않았습니다.</translation>
    </message>
    <message>
        <source>Version 1.0.10.0</source>
        <translation>버전 1.0.10.0</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>새 버전 %1을 다운로드할 수 있어요.</translation>
    </message>
    <message>
        <source>View Licenses</source>
        <translation>라이선스 보기</translation>
    </message>
    <message>
        <source>Waiting for download…</source>
        <translation>다운로드 대기 중…</translation>
    </message>
    <message>
        <source>Whole text</source>
        <translation>전체 텍스트</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>윈도우</translation>
    </message>
    <message>
        <source>Writing context</source>
        <translation>작성 상황</translation>
    </message>
    <message>
        <source>Writing notes</source>
        <translation>작성 메모</translation>
    </message>
    <message>
        <source>Writing request or received message</source>
        <translation>작성 요청 또는 받은 메시지</translation>
    </message>
    <message>
        <source>Your settings and writing history will be kept.</source>
        <translation>설정과 작성 기록은 그대로 유지돼요.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>확대/축소</translation>
    </message>
    <message>
        <source> · same</source>
        <translation> · 동일</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>복사하기</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>오려두기</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>붙여넣기</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>전체 선택</translation>
    </message>
    <message>
        <source>View</source>
        <translation>보기</translation>
    </message>
    <message>
        <source>Selected passage only</source>
        <translation>선택한 구절만</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>더 보기</translation>
    </message>
    <message>
        <source>No terms or notes yet</source>
        <translation>아직 용어나 메모가 없어요</translation>
    </message>
    <message>
        <source>Show a notice when a new version is available</source>
        <translation>새 버전이 나오면 알려 드려요</translation>
    </message>
    <message>
        <source>(data folder not found)</source>
        <translation>(데이터 폴더를 찾을 수 없음)</translation>
    </message>
    <message>
        <source>Gemma 4 license</source>
        <translation>Gemma 4 라이선스</translation>
    </message>
    <message>
        <source>Gemma Terms of Use</source>
        <translation>Gemma 이용약관</translation>
    </message>
    <message>
        <source>Prohibited Use Policy</source>
        <translation>금지된 사용 정책</translation>
    </message>
</context>
</TS>
