<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AlistApi</name>
    <message>
        <source>响应解析失败（HTTP %1）</source>
        <translation>Couldn&apos;t read the server&apos;s response (HTTP %1)</translation>
    </message>
    <message>
        <source>传输停滞超过 90 秒，已中断（下次将断点续传）</source>
        <translation>Transfer stalled for over 90 seconds and was stopped (it will resume from there next time)</translation>
    </message>
    <message>
        <source>上传失败（HTTP %1）</source>
        <translation>Upload failed (HTTP %1)</translation>
    </message>
    <message>
        <source>登录失败（HTTP %1）</source>
        <translation>Sign-in failed (HTTP %1)</translation>
    </message>
    <message>
        <source>搜索失败</source>
        <translation>Search failed</translation>
    </message>
    <message>
        <source>列目录失败</source>
        <translation>Couldn&apos;t list the folder</translation>
    </message>
    <message>
        <source>列表已被新的请求取代</source>
        <translation>The listing was replaced by a newer request</translation>
    </message>
    <message>
        <source>获取播放地址失败</source>
        <translation>Couldn&apos;t get the playback address</translation>
    </message>
    <message>
        <source>获取下载直链失败</source>
        <translation>Couldn&apos;t get the direct link</translation>
    </message>
    <message>
        <source>获取分享链接失败</source>
        <translation>Couldn&apos;t get the share link</translation>
    </message>
    <message>
        <source>新建目录失败</source>
        <translation>Couldn&apos;t create the folder</translation>
    </message>
    <message>
        <source>重命名失败</source>
        <translation>Rename failed</translation>
    </message>
    <message>
        <source>移动失败</source>
        <translation>Move failed</translation>
    </message>
    <message>
        <source>复制失败</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
    <message>
        <source>不能删除根目录</source>
        <translation>The root folder can&apos;t be deleted</translation>
    </message>
    <message>
        <source>读取服务器任务失败</source>
        <translation>Couldn&apos;t load server tasks</translation>
    </message>
    <message>
        <source>服务器任务操作失败</source>
        <translation>Server task action failed</translation>
    </message>
    <message>
        <source>读取离线下载工具失败</source>
        <translation>Couldn&apos;t load offline download tools</translation>
    </message>
    <message>
        <source>添加离线下载失败</source>
        <translation>Couldn&apos;t add the offline download</translation>
    </message>
</context>
<context>
    <name>AppState</name>
    <message>
        <source>移到回收站失败，文件未被删除</source>
        <translation>Couldn&apos;t move to the Recycle Bin; the files were not deleted</translation>
    </message>
    <message>
        <source>当前网盘</source>
        <extracomment>Names the storage at the top of the server in a list of storages</extracomment>
        <translation>this storage</translation>
    </message>
    <message>
        <source>%1 不支持回收站：服务器不允许在其中建立回收站或移动文件，文件未被删除</source>
        <extracomment>%1: one or more storage names</extracomment>
        <translation>%1 has no Recycle Bin (the server won&apos;t create one there or move files into it), so nothing was deleted</translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>Separator between the entries of a list of names</extracomment>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%1；另有 %n 项移动失败</source>
        <extracomment>%1: the message about the storages that refused; %n: further items that failed</extracomment>
        <translation>
            <numerusform>%1; %n more item could not be moved</numerusform>
            <numerusform>%1; %n more items could not be moved</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 是服务器上的存储，不能移到回收站；要移除存储，请在服务器的管理页面中删除它</source>
        <extracomment>%1: one or more folder paths</extracomment>
        <translation>Storages on the server can&apos;t be moved to the Recycle Bin (%1); to remove a storage, delete it on the server&apos;s admin page</translation>
    </message>
    <message numerus="yes">
        <source>%n 项已移到回收站，其余 %1 项移动失败，未被删除</source>
        <extracomment>%n: items moved to the recycle bin; %1: the items that failed and were not deleted</extracomment>
        <translation>
            <numerusform>%n item was moved to the Recycle Bin; the rest (%1) could not be moved and were not deleted</numerusform>
            <numerusform>%n items were moved to the Recycle Bin; the rest (%1) could not be moved and were not deleted</numerusform>
        </translation>
    </message>
    <message>
        <source>请先登录</source>
        <translation>Please sign in first</translation>
    </message>
    <message>
        <source>“%1”：%2</source>
        <extracomment>%1: a local folder&apos;s name; %2: why it cannot be read</extracomment>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>无法上传文件夹 %1</source>
        <extracomment>%1: the folders, each with its reason</extracomment>
        <translation>Can&apos;t upload %1</translation>
    </message>
    <message>
        <source>；</source>
        <extracomment>Separator between the folders (with their reasons) that cannot be uploaded</extracomment>
        <translation>; </translation>
    </message>
    <message>
        <source>全部文件</source>
        <extracomment>First entry of the path bar, the top of the server&apos;s folders</extracomment>
        <translation>All files</translation>
    </message>
    <message>
        <source>未登录</source>
        <translation>Not signed in</translation>
    </message>
    <message>
        <source>离线下载未开始：%1</source>
        <translation>Offline download not started: %1</translation>
    </message>
    <message>
        <source>已登录，但登录信息未能保存：</source>
        <extracomment>Start of an error text; the reason the login could not be saved follows it</extracomment>
        <translation>Signed in, but the sign-in details could not be saved: </translation>
    </message>
    <message>
        <source>已退出登录</source>
        <translation>Signed out</translation>
    </message>
    <message>
        <source>连接失败：%1</source>
        <translation>Connection failed: %1</translation>
    </message>
    <message>
        <source>“%1” 需要密码</source>
        <translation>&quot;%1&quot; needs a password</translation>
    </message>
    <message>
        <source>加载失败：%1</source>
        <translation>Loading failed: %1</translation>
    </message>
    <message>
        <source>未登录，请重新登录</source>
        <translation>Not signed in; please sign in again</translation>
    </message>
    <message>
        <source>临时文件夹“%1”已存在，请稍后再试</source>
        <translation>The temporary folder &quot;%1&quot; already exists; try again later</translation>
    </message>
    <message>
        <source>服务器正在后台处理“%1”，完成后它在文件夹“%2”中，请再移出</source>
        <translation>The server is processing &quot;%1&quot; in the background; when it&apos;s done, it will be in the folder &quot;%2&quot; - move it out from there</translation>
    </message>
    <message>
        <source>无法读取目标文件夹：%1</source>
        <translation>Can&apos;t read the destination folder: %1</translation>
    </message>
    <message>
        <source>“%1”</source>
        <extracomment>Quotes around a storage&apos;s path inside a sentence</extracomment>
        <translation>&quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>CategoryPage</name>
    <message>
        <source>重新扫描</source>
        <extracomment>tool tip of the refresh button in a type page&apos;s header
----------
button under &quot;nothing found&quot; that scans again</extracomment>
        <translation>Scan again</translation>
    </message>
    <message>
        <source>照片墙</source>
        <extracomment>button that shows pictures as a wall of thumbnails
----------
accessible name of the wall of picture thumbnails</extracomment>
        <translation>Photo wall</translation>
    </message>
    <message>
        <source>列表</source>
        <extracomment>button that shows pictures as a list</extracomment>
        <translation>List</translation>
    </message>
    <message>
        <source>正在扫描整个存储…</source>
        <translation>Scanning the whole storage…</translation>
    </message>
    <message>
        <source>服务端无索引，需逐层遍历，大存储可能要几秒</source>
        <translation>The server has no index, so every folder is read one by one; a large storage may take a few seconds</translation>
    </message>
    <message>
        <source>扫描范围是当前所在存储及其子目录（最多 5 层）</source>
        <translation>Scans this storage and its subfolders (up to 5 levels)</translation>
    </message>
    <message>
        <source>已达 500 条上限，可能还有更多</source>
        <translation>Reached the limit of 500 items; there may be more</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1 个文件夹，找到 %n 个文件</source>
        <extracomment>while scanning: %1 folders read so far, %n files found so far</extracomment>
        <translation>
            <numerusform>%1 folders read, %n file found</numerusform>
            <numerusform>%1 folders read, %n files found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个</source>
        <extracomment>number of files found, next to the page title (for example &quot;Pictures&quot;)</extracomment>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message>
        <source>当前存储里没有%1</source>
        <extracomment>%1 is the kind of file, for example &quot;图片&quot; (pictures)</extracomment>
        <translation>%1: none in this storage</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 个%1，合计 %2</source>
        <extracomment>status bar: %n found files of kind %1 (for example &quot;图片&quot;), %2 their total size</extracomment>
        <translation>
            <numerusform>%1: %n file, %2 in total</numerusform>
            <numerusform>%1: %n files, %2 in total</numerusform>
        </translation>
    </message>
    <message>
        <source>登录状态已失效，请重新登录</source>
        <translation>Your session has expired; please sign in again</translation>
    </message>
</context>
<context>
    <name>CategoryProfile</name>
    <message>
        <source>图片</source>
        <extracomment>name of the pictures page, also put into sentences about it</extracomment>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>视频</source>
        <extracomment>name of the videos page, also put into sentences about it</extracomment>
        <translation>Videos</translation>
    </message>
    <message>
        <source>文档</source>
        <extracomment>name of the documents page, also put into sentences about it</extracomment>
        <translation>Documents</translation>
    </message>
</context>
<context>
    <name>CategoryTabs</name>
    <message>
        <source>全部</source>
        <extracomment>tab of the root folder, listing every storage</extracomment>
        <translation>All</translation>
    </message>
    <message>
        <source>更多标签（向左）</source>
        <translation>More tabs (left)</translation>
    </message>
    <message>
        <source>更多标签（向右）</source>
        <translation>More tabs (right)</translation>
    </message>
</context>
<context>
    <name>CertificateDialog</name>
    <message>
        <source>服务器的证书已更改</source>
        <translation>The server&apos;s certificate has changed</translation>
    </message>
    <message>
        <source>是否信任此服务器的证书？</source>
        <translation>Trust this server&apos;s certificate?</translation>
    </message>
    <message>
        <source>“%1”出示的证书与你之前信任的不同。如果服务器的证书没有被更换过，连接可能正被拦截。请先向服务器的管理员核实指纹，再决定是否信任。</source>
        <translation>&quot;%1&quot; presented a certificate different from the one you trusted before. If the server&apos;s certificate has not been replaced, the connection may be intercepted. Check the fingerprint with the server&apos;s administrator before you decide whether to trust it.</translation>
    </message>
    <message>
        <source>“%1”的证书不被本机信任。家用 NAS 常用自己签发的证书；请核对下面的指纹与 NAS 管理页面上显示的一致后再信任。</source>
        <translation>This computer doesn&apos;t trust the certificate of &quot;%1&quot;. Home NAS devices often use self-signed certificates; make sure the fingerprint below matches the one on the NAS admin page before you trust it.</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <extracomment>validity period of the certificate: from date %1 to date %2</extracomment>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>（未注明）</source>
        <extracomment>shown in place of the certificate&apos;s subject or issuer when it names none</extracomment>
        <translation>(not specified)</translation>
    </message>
    <message>
        <source>颁发给：%1</source>
        <extracomment>certificate line: whom the certificate was issued to</extracomment>
        <translation>Issued to: %1</translation>
    </message>
    <message>
        <source>颁发者：%1</source>
        <extracomment>certificate line: who issued the certificate</extracomment>
        <translation>Issued by: %1</translation>
    </message>
    <message>
        <source>有效期：%1</source>
        <extracomment>certificate line: its validity period</extracomment>
        <translation>Valid: %1</translation>
    </message>
    <message>
        <source>SHA-256 指纹：%1</source>
        <translation>SHA-256 fingerprint: %1</translation>
    </message>
    <message>
        <source>SHA-256 指纹</source>
        <extracomment>screen-reader name of the fingerprint line</extracomment>
        <translation>SHA-256 fingerprint</translation>
    </message>
    <message>
        <source>信任后，只接受这一张证书连接这台服务器；证书一旦更换会再次询问。</source>
        <translation>Once trusted, only this certificate is accepted for this server; if it changes, you&apos;ll be asked again.</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>信任此证书</source>
        <extracomment>button</extracomment>
        <translation>Trust certificate</translation>
    </message>
</context>
<context>
    <name>CertificateProbe</name>
    <message>
        <source>这是自签名证书，没有受信任的机构为它担保</source>
        <translation>This is a self-signed certificate; no trusted authority vouches for it</translation>
    </message>
    <message>
        <source>签发它的机构不在本机的信任列表中</source>
        <translation>The authority that issued it isn&apos;t in this computer&apos;s trusted list</translation>
    </message>
    <message>
        <source>证书已过期</source>
        <extracomment>a problem of the server&apos;s certificate, listed in the certificate dialog</extracomment>
        <translation>The certificate has expired</translation>
    </message>
    <message>
        <source>证书尚未生效</source>
        <extracomment>a problem of the server&apos;s certificate, listed in the certificate dialog</extracomment>
        <translation>The certificate isn&apos;t valid yet</translation>
    </message>
    <message>
        <source>证书上的名称与服务器地址不符</source>
        <translation>The name on the certificate doesn&apos;t match the server address</translation>
    </message>
    <message>
        <source>，</source>
        <extracomment>separator between the names a certificate is issued to or by</extracomment>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>CloseDialog</name>
    <message>
        <source>关闭 %1</source>
        <extracomment>dialog title; %1 is the program&apos;s name</extracomment>
        <translation>Close %1</translation>
    </message>
    <message numerus="yes">
        <source>有 %n 个任务正在传输</source>
        <translation>
            <numerusform>%n transfer is in progress</numerusform>
            <numerusform>%n transfers are in progress</numerusform>
        </translation>
    </message>
    <message>
        <source>退出后，未完成的任务下次登录时可以继续。</source>
        <translation>If you quit, unfinished transfers can resume the next time you sign in.</translation>
    </message>
    <message>
        <source>不再询问（可在设置中更改）</source>
        <translation>Don&apos;t ask again (you can change this in Settings)</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>退出（下次继续）</source>
        <extracomment>button: quit the program, unfinished transfers go on at the next start</extracomment>
        <translation>Quit (resume later)</translation>
    </message>
</context>
<context>
    <name>ConfigStore</name>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Can&apos;t create folder: %1</translation>
    </message>
    <message>
        <source>无法保存登录信息：%1</source>
        <translation>Can&apos;t save sign-in details: %1</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定将该项目移到回收站？
之后可在回收站中还原。</source>
        <translation>Move this item to the Recycle Bin?
You can restore it from the Recycle Bin later.</translation>
    </message>
    <message numerus="yes">
        <source>确定将选中的 %n 个项目移到回收站？
之后可在回收站中还原。</source>
        <translation>
            <numerusform>Move the %n selected item to the Recycle Bin?
You can restore it from the Recycle Bin later.</numerusform>
            <numerusform>Move the %n selected items to the Recycle Bin?
You can restore them from the Recycle Bin later.</numerusform>
        </translation>
    </message>
    <message>
        <source>将永久删除该项目，不进回收站、无法恢复。确定吗？</source>
        <translation>Delete this item permanently? It won&apos;t go to the Recycle Bin and can&apos;t be recovered.</translation>
    </message>
    <message numerus="yes">
        <source>将永久删除选中的 %n 个项目，不进回收站、无法恢复。确定吗？</source>
        <translation>
            <numerusform>Delete the %n selected item permanently? It won&apos;t go to the Recycle Bin and can&apos;t be recovered.</numerusform>
            <numerusform>Delete the %n selected items permanently? They won&apos;t go to the Recycle Bin and can&apos;t be recovered.</numerusform>
        </translation>
    </message>
    <message>
        <source>移到回收站</source>
        <extracomment>title and confirming button of the recycle-bin question</extracomment>
        <translation>Move to Recycle Bin</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <extracomment>dialog title</extracomment>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>永久删除</source>
        <extracomment>confirming button</extracomment>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>要改为永久删除该项目吗？删除后无法恢复。</source>
        <translation>Delete this item permanently instead? It can&apos;t be recovered.</translation>
    </message>
    <message numerus="yes">
        <source>要改为永久删除这 %n 个项目吗？删除后无法恢复。</source>
        <translation>
            <numerusform>Delete this %n item permanently instead? It can&apos;t be recovered.</numerusform>
            <numerusform>Delete these %n items permanently instead? They can&apos;t be recovered.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1。
%2</source>
        <extracomment>%1 says which items the storage kept out of the recycle bin and why (no full stop of its own), %2 is the question whether to delete them for good instead</extracomment>
        <translation>%1.
%2</translation>
    </message>
    <message>
        <source>无法移到回收站</source>
        <extracomment>dialog title</extracomment>
        <translation>Can&apos;t move to Recycle Bin</translation>
    </message>
    <message>
        <source>服务器：%1</source>
        <extracomment>the server&apos;s own words about the refusal, in small print</extracomment>
        <translation>Server: %1</translation>
    </message>
</context>
<context>
    <name>ConflictDialog</name>
    <message>
        <source>跳过或保留两者</source>
        <translation>Skip or keep both</translation>
    </message>
    <message>
        <source>替换或跳过文件</source>
        <translation>Replace or skip files</translation>
    </message>
    <message>
        <source>目标文件夹“%1”中已有名为“%2”的项目。</source>
        <translation>The destination folder &quot;%1&quot; already has an item named &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>新的：%1</source>
        <extracomment>the item being copied or uploaded; %1 is its size and time</extracomment>
        <translation>New: %1</translation>
    </message>
    <message>
        <source>已有：%1</source>
        <extracomment>the item already in the target folder; %1 is its size and time</extracomment>
        <translation>Existing: %1</translation>
    </message>
    <message>
        <source>新的文件的缩略图</source>
        <extracomment>screen-reader name of the new item&apos;s picture</extracomment>
        <translation>Thumbnail of the new file</translation>
    </message>
    <message>
        <source>已有文件的缩略图</source>
        <extracomment>screen-reader name of the existing item&apos;s picture</extracomment>
        <translation>Thumbnail of the existing file</translation>
    </message>
    <message numerus="yes">
        <source>为之后的 %n 个冲突执行相同操作</source>
        <translation>
            <numerusform>Do this for the next %n conflict</numerusform>
            <numerusform>Do this for the next %n conflicts</numerusform>
        </translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>跳过</source>
        <extracomment>button: leave the existing item, do not copy this one</extracomment>
        <translation>Skip</translation>
    </message>
    <message>
        <source>替换</source>
        <extracomment>button: overwrite the existing file</extracomment>
        <translation>Replace</translation>
    </message>
    <message>
        <source>保留两者</source>
        <extracomment>button: keep the existing item and add this one under a new name</extracomment>
        <translation>Keep both</translation>
    </message>
    <message>
        <source>大小未知</source>
        <extracomment>in place of a size the server did not give</extracomment>
        <translation>Size unknown</translation>
    </message>
</context>
<context>
    <name>DataProtection</name>
    <message>
        <source>无法创建密钥文件：%1</source>
        <translation>Can&apos;t create the key file: %1</translation>
    </message>
    <message>
        <source>无法保护密钥文件：%1</source>
        <translation>Can&apos;t protect the key file: %1</translation>
    </message>
    <message>
        <source>无法写入密钥文件：%1</source>
        <translation>Can&apos;t write the key file: %1</translation>
    </message>
    <message>
        <source>无法初始化加密库</source>
        <translation>Can&apos;t initialize the encryption library</translation>
    </message>
    <message>
        <source>无法保护密码</source>
        <translation>Can&apos;t protect the password</translation>
    </message>
</context>
<context>
    <name>DesktopNotice</name>
    <message>
        <source>打开</source>
        <extracomment>The button of a desktop notice that opens the program</extracomment>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>DownloadPlan</name>
    <message>
        <source>、</source>
        <extracomment>Separator between the entries of a list of names</extracomment>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%n 个名称无法在本地使用，已跳过（%1）</source>
        <extracomment>%1: the first few of the names</extracomment>
        <translation>
            <numerusform>%n name can&apos;t be used on this computer and was skipped (%1)</numerusform>
            <numerusform>%n names can&apos;t be used on this computer and were skipped (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>超出层级或数量上限，略去 %n 项</source>
        <translation>
            <numerusform>Over the depth or item limit: %n item left out</numerusform>
            <numerusform>Over the depth or item limit: %n items left out</numerusform>
        </translation>
    </message>
    <message>
        <source>；</source>
        <extracomment>Separator between the parts of a folder download left out</extracomment>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>DownloadWire</name>
    <message>
        <source>服务器跳转到了不支持的地址：%1</source>
        <translation>The server redirected to an unsupported address: %1</translation>
    </message>
</context>
<context>
    <name>DropOverlay</name>
    <message>
        <source>松开即可上传到“%1”</source>
        <extracomment>while files are dragged over the folder %1</extracomment>
        <translation>Drop to upload to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>松开即可上传到当前目录</source>
        <translation>Drop to upload to this folder</translation>
    </message>
</context>
<context>
    <name>ErrorBar</name>
    <message>
        <source>重试</source>
        <extracomment>Button: try loading the folder again</extracomment>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>FailureAdvice</name>
    <message>
        <source>无法连接到服务器，请检查网络或确认 NAS 是否开机（%1）</source>
        <extracomment>%1: the start of the error text</extracomment>
        <translation>Can&apos;t connect to the server; check your network or make sure the NAS is turned on (%1)</translation>
    </message>
    <message>
        <source>登录已失效，请退出后重新登录</source>
        <translation>Your session has expired; sign out and sign in again</translation>
    </message>
    <message>
        <source>没有访问该目录的权限，请换一个位置试试</source>
        <translation>You don&apos;t have permission to open this folder; try another location</translation>
    </message>
    <message>
        <source>目标不存在或已被移动，请刷新后重试</source>
        <translation>The target doesn&apos;t exist or was moved; refresh and try again</translation>
    </message>
</context>
<context>
    <name>FileDownload</name>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Can&apos;t write file: %1</translation>
    </message>
    <message>
        <source>写入文件失败：%1</source>
        <translation>Failed to write file: %1</translation>
    </message>
    <message>
        <source>文件名无效：%1</source>
        <translation>Invalid file name: %1</translation>
    </message>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Can&apos;t create folder: %1</translation>
    </message>
    <message>
        <source>文件在下载过程中被修改，请稍后重试</source>
        <translation>The file changed during the download; try again later</translation>
    </message>
    <message>
        <source>服务器返回的数据范围不符</source>
        <translation>The server returned the wrong data range</translation>
    </message>
    <message>
        <source>下载的数据与文件大小不符（%1 / %2 字节）</source>
        <extracomment>%1 is the bytes received, %2 the file&apos;s size in bytes</extracomment>
        <translation>The downloaded data doesn&apos;t match the file size (%1 / %2 bytes)</translation>
    </message>
    <message>
        <source>无法保存文件：%1</source>
        <translation>Can&apos;t save file: %1</translation>
    </message>
</context>
<context>
    <name>FileItem</name>
    <message>
        <source>文件夹</source>
        <extracomment>file type, shown in the file list and the file&apos;s details</extracomment>
        <translation>Folder</translation>
    </message>
    <message>
        <source>视频</source>
        <extracomment>file type, shown in the file list and the file&apos;s details</extracomment>
        <translation>Video</translation>
    </message>
    <message>
        <source>音频</source>
        <extracomment>file type, shown in the file list and the file&apos;s details</extracomment>
        <translation>Audio</translation>
    </message>
    <message>
        <source>文档</source>
        <extracomment>file type, shown in the file list and the file&apos;s details</extracomment>
        <translation>Document</translation>
    </message>
    <message>
        <source>图片</source>
        <extracomment>file type, shown in the file list and the file&apos;s details</extracomment>
        <translation>Picture</translation>
    </message>
    <message>
        <source>文件</source>
        <extracomment>file type, shown in the file list and the file&apos;s details</extracomment>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>FileKeys</name>
    <message>
        <source>打开</source>
        <extracomment>Key sheet: Enter opens the item</extracomment>
        <translation>Open</translation>
    </message>
    <message>
        <source>上一级文件夹</source>
        <translation>Parent folder</translation>
    </message>
    <message>
        <source>移到回收站</source>
        <translation>Move to Recycle Bin</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>取消选择</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>离线下载</source>
        <translation>Offline download</translation>
    </message>
    <message>
        <source>刷新</source>
        <extracomment>Key sheet: F5 reloads the folder</extracomment>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>输入路径</source>
        <extracomment>Key sheet: Ctrl+L turns the path bar into a field to type a path in</extracomment>
        <translation>Type a path</translation>
    </message>
    <message>
        <source>复制</source>
        <extracomment>Key sheet: Ctrl+C copies the items (verb)</extracomment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>剪切</source>
        <extracomment>Key sheet: Ctrl+X cuts the items (verb)</extracomment>
        <translation>Cut</translation>
    </message>
    <message>
        <source>粘贴（本机复制的文件会上传）</source>
        <translation>Paste (uploads copied files)</translation>
    </message>
    <message>
        <source>键盘快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>移动当前项</source>
        <translation>Move between items</translation>
    </message>
    <message>
        <source>Shift+方向键 / Shift+单击</source>
        <extracomment>Key sheet: Shift with the arrow keys, or Shift and a click</extracomment>
        <translation>Shift+Arrows / Shift+click</translation>
    </message>
    <message>
        <source>连续选择</source>
        <translation>Select a range</translation>
    </message>
    <message>
        <source>Ctrl+单击</source>
        <extracomment>Key sheet: Ctrl and a click</extracomment>
        <translation>Ctrl+click</translation>
    </message>
    <message>
        <source>选择或取消一项</source>
        <translation>Select or deselect</translation>
    </message>
    <message>
        <source>按住再拖到文件夹上</source>
        <extracomment>Key sheet: press on an item and drag it onto a folder</extracomment>
        <translation>Drag onto a folder</translation>
    </message>
    <message>
        <source>移到该文件夹（按住 Ctrl 复制，Esc 取消）</source>
        <translation>Move into it (Ctrl copies, Esc cancels)</translation>
    </message>
    <message>
        <source>输入名称开头</source>
        <extracomment>Key sheet: typing the first letters of a name</extracomment>
        <translation>Type the start of a name</translation>
    </message>
    <message>
        <source>跳到该项</source>
        <translation>Jump to that item</translation>
    </message>
    <message>
        <source>后退 / 前进</source>
        <translation>Back / Forward</translation>
    </message>
    <message>
        <source>搜索</source>
        <extracomment>Key sheet: Ctrl+F moves to the search box</extracomment>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>%1（已剪切）</source>
        <extracomment>read out by screen readers for a file that was cut and not pasted yet; %1 is its name</extracomment>
        <translation>%1 (cut)</translation>
    </message>
</context>
<context>
    <name>FilePut</name>
    <message>
        <source>无效的服务器地址</source>
        <translation>Invalid server address</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>Can&apos;t read the file</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>Can&apos;t read the file: %1</translation>
    </message>
    <message>
        <source>服务器的响应无效</source>
        <translation>Invalid response from the server</translation>
    </message>
    <message>
        <source>服务器的响应不完整</source>
        <translation>Incomplete response from the server</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Connection lost</translation>
    </message>
</context>
<context>
    <name>FileRowDelegate</name>
    <message>
        <source>文件夹</source>
        <extracomment>type column of a folder&apos;s row in the file list</extracomment>
        <translation>Folder</translation>
    </message>
    <message>
        <source>文件</source>
        <extracomment>type column of a file whose kind is not known</extracomment>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>FileTable</name>
    <message>
        <source>文件网格</source>
        <extracomment>accessible name of the file list shown as a grid of tiles</extracomment>
        <translation>File grid</translation>
    </message>
    <message>
        <source>文件列表</source>
        <extracomment>accessible name of the file list shown as rows</extracomment>
        <translation>File list</translation>
    </message>
    <message>
        <source>没有匹配「%1」的文件</source>
        <translation>No files match &quot;%1&quot;</translation>
    </message>
    <message>
        <source>此目录为空</source>
        <translation>This folder is empty</translation>
    </message>
    <message>
        <source>试试其他关键词</source>
        <translation>Try other keywords</translation>
    </message>
    <message>
        <source>把文件拖到窗口即可上传</source>
        <translation>Drag files into the window to upload them</translation>
    </message>
</context>
<context>
    <name>FileTableHeader</name>
    <message>
        <source>文件名</source>
        <extracomment>column heading in the file list</extracomment>
        <translation>Name</translation>
    </message>
    <message>
        <source>大小</source>
        <extracomment>column heading in the file list: the file&apos;s size</extracomment>
        <translation>Size</translation>
    </message>
    <message>
        <source>类型</source>
        <extracomment>column heading in the file list: the kind of file</extracomment>
        <translation>Type</translation>
    </message>
    <message>
        <source>修改时间</source>
        <extracomment>column heading in the file list: when the file was last changed</extracomment>
        <translation>Modified</translation>
    </message>
    <message>
        <source>排序与全选</source>
        <extracomment>accessible name of the file list&apos;s header: the sort buttons and the select-all box</extracomment>
        <translation>Sort and select all</translation>
    </message>
    <message>
        <source>全选</source>
        <extracomment>the select-all box in the file list&apos;s header, as screen readers call it</extracomment>
        <translation>Select all</translation>
    </message>
    <message>
        <source>按此列排序</source>
        <extracomment>what pressing a column heading does, for screen readers</extracomment>
        <translation>Sort by this column</translation>
    </message>
    <message>
        <source>已按此列升序排列，按下改为降序</source>
        <translation>Sorted ascending by this column; press to sort descending</translation>
    </message>
    <message>
        <source>已按此列降序排列，按下改为升序</source>
        <translation>Sorted descending by this column; press to sort ascending</translation>
    </message>
</context>
<context>
    <name>FileTileDelegate</name>
    <message>
        <source>文件夹</source>
        <extracomment>under a folder&apos;s name in the grid, where a file shows its size</extracomment>
        <translation>Folder</translation>
    </message>
</context>
<context>
    <name>FileUpload</name>
    <message>
        <source>上传停滞超过 90 秒，已中断</source>
        <translation>Upload stalled for more than 90 seconds and was stopped</translation>
    </message>
    <message>
        <source>文件不存在：%1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>Can&apos;t read the file: %1</translation>
    </message>
    <message>
        <source>“%1” 已存在，未替换</source>
        <translation>&quot;%1&quot; already exists and was not replaced</translation>
    </message>
</context>
<context>
    <name>FolderNote</name>
    <message>
        <source>文件夹公告</source>
        <extracomment>title of the note the server&apos;s administrator wrote for a folder, shown over the file list</extracomment>
        <translation>Folder note</translation>
    </message>
    <message>
        <source>展开</source>
        <extracomment>tool tip of the button that shows a folded folder note again</extracomment>
        <translation>Expand</translation>
    </message>
    <message>
        <source>%1（已收起）</source>
        <extracomment>accessible name of a folded folder note&apos;s button; %1 is the note&apos;s title</extracomment>
        <translation>%1 (collapsed)</translation>
    </message>
    <message>
        <source>收起</source>
        <extracomment>tool tip of the button that folds a folder note away</extracomment>
        <translation>Collapse</translation>
    </message>
</context>
<context>
    <name>FolderPasswordDialog</name>
    <message>
        <source>“%1” 需要密码</source>
        <extracomment>dialog title; %1 is the folder</extracomment>
        <translation>&quot;%1&quot; requires a password</translation>
    </message>
    <message>
        <source>管理员为这个文件夹设置了密码，输入后才能查看其中的内容。</source>
        <translation>The administrator has set a password for this folder. Enter it to see what&apos;s inside.</translation>
    </message>
    <message>
        <source>密码不正确，请重新输入</source>
        <translation>Incorrect password. Please try again.</translation>
    </message>
    <message>
        <source>文件夹密码</source>
        <extracomment>screen-reader name of the password field</extracomment>
        <translation>Folder password</translation>
    </message>
    <message>
        <source>密码(&amp;P)</source>
        <extracomment>field label; &amp; marks the Alt key letter</extracomment>
        <translation>&amp;Password</translation>
    </message>
    <message>
        <source>记住密码(&amp;R)</source>
        <extracomment>check box; &amp; marks the Alt key letter</extracomment>
        <translation>&amp;Remember password</translation>
    </message>
    <message>
        <source>保存在这台电脑上，加密后仅当前用户可读</source>
        <translation>Saved on this computer, encrypted so only your user account can read it</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打开</source>
        <extracomment>button: open the folder with the password</extracomment>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>FolderPasswordStore</name>
    <message>
        <source>无法保存文件夹密码：%1</source>
        <translation>Couldn&apos;t save the folder password: %1</translation>
    </message>
</context>
<context>
    <name>FolderTreeModel</name>
    <message>
        <source>无法读取：%1</source>
        <extracomment>tooltip of a folder in the folder tree that could not be listed; %1 says why</extracomment>
        <translation>Can&apos;t read: %1</translation>
    </message>
</context>
<context>
    <name>FolderWalk</name>
    <message>
        <source>不能下载整个根目录</source>
        <translation>Can&apos;t download the entire root folder</translation>
    </message>
    <message>
        <source>不能上传到客户端的回收站文件夹</source>
        <translation>Can&apos;t upload into the app&apos;s Recycle Bin folder</translation>
    </message>
    <message>
        <source>无法读取文件夹：%1</source>
        <translation>Can&apos;t read the folder: %1</translation>
    </message>
</context>
<context>
    <name>Format</name>
    <message>
        <source>今天 %1</source>
        <extracomment>A time of today in the file list; %1 is the time as 14:05</extracomment>
        <translation>Today %1</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <extracomment>The date format of the file list (Qt&apos;s QDate format letters): &quot;MMM d, yyyy&quot; gives Jan 5, 2025</extracomment>
        <translation>MMM d, yyyy</translation>
    </message>
</context>
<context>
    <name>HomeActions</name>
    <message numerus="yes">
        <source>已剪切 %n 项，按 Ctrl+V 移到打开的文件夹</source>
        <translation>
            <numerusform>Cut %n item. Press Ctrl+V to move it to the open folder</numerusform>
            <numerusform>Cut %n items. Press Ctrl+V to move them to the open folder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已复制 %n 项，按 Ctrl+V 粘贴</source>
        <translation>
            <numerusform>Copied %n item. Press Ctrl+V to paste</numerusform>
            <numerusform>Copied %n items. Press Ctrl+V to paste</numerusform>
        </translation>
    </message>
    <message>
        <source>剪贴板里没有可粘贴的文件</source>
        <translation>No files on the clipboard to paste</translation>
    </message>
    <message>
        <source>去回收站</source>
        <extracomment>button on the notice after items went to the recycle bin; opens the recycle bin</extracomment>
        <translation>Open Recycle Bin</translation>
    </message>
    <message numerus="yes">
        <source>已将 %n 个项目移到回收站</source>
        <translation>
            <numerusform>Moved %n item to the Recycle Bin</numerusform>
            <numerusform>Moved %n items to the Recycle Bin</numerusform>
        </translation>
    </message>
    <message>
        <source>“%1” 已不在这个文件夹中：服务器的搜索索引还没有更新，结果可能已过期</source>
        <translation>&quot;%1&quot; is no longer in this folder: the server&apos;s search index hasn&apos;t been updated yet, so results may be out of date</translation>
    </message>
    <message>
        <source>“%1” 已不在这个文件夹中，可能刚被移动或删除</source>
        <translation>&quot;%1&quot; is no longer in this folder. It may have just been moved or deleted</translation>
    </message>
    <message>
        <source>无法加载视频播放组件：%1</source>
        <translation>Couldn&apos;t load the video player: %1</translation>
    </message>
    <message>
        <source>拖出失败，请重试</source>
        <translation>Drag and drop failed. Please try again</translation>
    </message>
    <message>
        <source>拖出失败：%1</source>
        <translation>Drag and drop failed: %1</translation>
    </message>
    <message>
        <source>拖出失败：未能创建下载任务</source>
        <translation>Drag and drop failed: couldn&apos;t create the download</translation>
    </message>
    <message>
        <source>下载超时，已取消拖出</source>
        <translation>Download timed out; drag and drop canceled</translation>
    </message>
    <message>
        <source>下载失败，已取消拖出</source>
        <translation>Download failed; drag and drop canceled</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件</source>
        <extracomment>part of a summary like &quot;2 个文件、1 个文件夹&quot; (2 files, 1 folder)</extracomment>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件夹</source>
        <extracomment>part of a summary like &quot;2 个文件、1 个文件夹&quot; (2 files, 1 folder)</extracomment>
        <translation>
            <numerusform>%n folder</numerusform>
            <numerusform>%n folders</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>separator between &quot;2 个文件&quot; and &quot;1 个文件夹&quot; in a summary (in English &quot;, &quot;)</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>选择下载位置</source>
        <translation>Choose a download location</translation>
    </message>
    <message>
        <source>选择要上传的文件夹</source>
        <translation>Choose a folder to upload</translation>
    </message>
    <message>
        <source>没有可上传的文件（可能是不支持的快捷方式）</source>
        <translation>No files to upload (they may be unsupported shortcuts)</translation>
    </message>
    <message>
        <source>正在上传 %1 到 %2…</source>
        <extracomment>%1 is a summary like &quot;2 个文件、1 个文件夹&quot; (2 files, 1 folder), %2 the folder on the server</extracomment>
        <translation>Uploading %1 to %2…</translation>
    </message>
    <message>
        <source>传输模块尚未就绪</source>
        <translation>Transfers aren&apos;t ready yet</translation>
    </message>
    <message>
        <source>正在下载「%1」到 %2，完成后可拖出…</source>
        <extracomment>%1 is the item&apos;s name, %2 the local download folder</extracomment>
        <translation>Downloading &quot;%1&quot; to %2… You can drag it out once it&apos;s done</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message numerus="yes">
        <source>服务器正在后台处理 %n 个任务，进度见「传输」</source>
        <extracomment>「传输」 is the name of the transfers section in the side bar</extracomment>
        <translation>
            <numerusform>The server is processing %n task in the background. See &quot;Transfers&quot; for progress</numerusform>
            <numerusform>The server is processing %n tasks in the background. See &quot;Transfers&quot; for progress</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>连接已关闭</source>
        <translation>Connection closed</translation>
    </message>
    <message>
        <source>服务器的响应过大</source>
        <translation>The server&apos;s response is too large</translation>
    </message>
</context>
<context>
    <name>HttpWire</name>
    <message>
        <source>此系统不支持 HTTPS 连接</source>
        <translation>This system doesn&apos;t support HTTPS connections</translation>
    </message>
</context>
<context>
    <name>ImageCanvas</name>
    <message>
        <source>图片加载失败</source>
        <translation>Couldn&apos;t load the picture</translation>
    </message>
</context>
<context>
    <name>ImageViewer</name>
    <message>
        <source>旋转</source>
        <extracomment>tooltip of the image viewer&apos;s button that turns the picture a quarter turn</extracomment>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>关闭</source>
        <extracomment>tooltip of the image viewer&apos;s close button</extracomment>
        <translation>Close</translation>
    </message>
    <message>
        <source>上一张</source>
        <extracomment>tooltip: the previous picture in the folder</extracomment>
        <translation>Previous picture</translation>
    </message>
    <message>
        <source>下一张</source>
        <extracomment>tooltip: the next picture in the folder</extracomment>
        <translation>Next picture</translation>
    </message>
</context>
<context>
    <name>ItemContextMenu</name>
    <message>
        <source>下载</source>
        <extracomment>context menu entry of a file</extracomment>
        <translation>Download</translation>
    </message>
    <message>
        <source>分享链接</source>
        <extracomment>context menu entry: copy the item&apos;s share link</extracomment>
        <translation>Share link</translation>
    </message>
    <message>
        <source>移动到…</source>
        <extracomment>context menu entry: opens a folder picker</extracomment>
        <translation>Move to…</translation>
    </message>
    <message>
        <source>复制到…</source>
        <extracomment>context menu entry: opens a folder picker</extracomment>
        <translation>Copy to…</translation>
    </message>
    <message>
        <source>重命名</source>
        <extracomment>context menu entry</extracomment>
        <translation>Rename</translation>
    </message>
    <message>
        <source>属性</source>
        <extracomment>context menu entry: shows the item&apos;s type, size, time and path</extracomment>
        <translation>Properties</translation>
    </message>
    <message>
        <source>移到回收站</source>
        <extracomment>context menu entry</extracomment>
        <translation>Move to Recycle Bin</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <extracomment>context menu entry: delete without the recycle bin</extracomment>
        <translation>Delete permanently</translation>
    </message>
</context>
<context>
    <name>ItemDrag</name>
    <message>
        <source>复制到“%1”</source>
        <extracomment>on the card that follows a drag with Ctrl held; %1 is the folder under the pointer</extracomment>
        <translation>Copy to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>移动到“%1”</source>
        <extracomment>on the card that follows a drag; %1 is the folder under the pointer</extracomment>
        <translation>Move to &quot;%1&quot;</translation>
    </message>
    <message numerus="yes">
        <source>%n 项</source>
        <extracomment>title of the card that follows a drag of several files and folders</extracomment>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeySheetDialog</name>
    <message>
        <source>键盘快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <extracomment>screen-reader name of one shortcut: %1 the keys, %2 what they do</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>在输入框中时，这些快捷键不起作用。</source>
        <translation>These shortcuts don&apos;t work while you&apos;re typing in a text box.</translation>
    </message>
    <message>
        <source>关闭</source>
        <extracomment>button</extracomment>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>Nuvra 出品 · 你的 AList 私有云客户端</source>
        <translation>By Nuvra · Your AList private cloud client</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>用户名</source>
        <extracomment>Label above the user name field, and the empty field&apos;s placeholder</extracomment>
        <translation>Username</translation>
    </message>
    <message>
        <source>密码</source>
        <extracomment>Label above the password field, and the empty field&apos;s placeholder</extracomment>
        <translation>Password</translation>
    </message>
    <message>
        <source>显示密码</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>隐藏密码</source>
        <translation>Hide password</translation>
    </message>
    <message>
        <source>记住密码</source>
        <translation>Remember password</translation>
    </message>
    <message>
        <source>登录</source>
        <extracomment>Button: sign in to the server</extracomment>
        <translation>Sign in</translation>
    </message>
</context>
<context>
    <name>LogoutDialog</name>
    <message>
        <source>退出登录</source>
        <extracomment>dialog title</extracomment>
        <translation>Sign out</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 个任务未完成。保留的任务在下次登录这个账号时可以继续。</source>
        <translation>
            <numerusform>%n task isn&apos;t finished yet. If you keep it, it can continue the next time you sign in to this account.</numerusform>
            <numerusform>%n tasks aren&apos;t finished yet. If you keep them, they can continue the next time you sign in to this account.</numerusform>
        </translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>清除任务</source>
        <extracomment>button: log out and drop the unfinished transfers</extracomment>
        <translation>Clear tasks</translation>
    </message>
    <message>
        <source>保留任务并退出</source>
        <extracomment>button: log out, keeping the unfinished transfers for the next login</extracomment>
        <translation>Keep tasks and sign out</translation>
    </message>
</context>
<context>
    <name>MultipartUpload</name>
    <message>
        <source>“%1” 已存在，未替换</source>
        <translation>&quot;%1&quot; already exists and was not replaced</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>Can&apos;t read the file: %1</translation>
    </message>
    <message>
        <source>服务器多次未收全第 %1 个分片，请稍后重试</source>
        <extracomment>%1 is the piece&apos;s position in the file (1 for the first)</extracomment>
        <translation>The server repeatedly failed to receive all of part %1. Please try again later</translation>
    </message>
    <message>
        <source>服务器反复丢失上传会话，请稍后重试</source>
        <translation>The server keeps losing the upload session. Please try again later</translation>
    </message>
    <message>
        <source>服务器长时间繁忙，未接收分片，请稍后重试</source>
        <translation>The server has been busy for too long and isn&apos;t accepting parts. Please try again later</translation>
    </message>
    <message>
        <source>服务器未能合并上传的分片，请稍后重试</source>
        <translation>The server couldn&apos;t combine the uploaded parts. Please try again later</translation>
    </message>
</context>
<context>
    <name>NativeDrop</name>
    <message>
        <source>找不到宿主程序的拖出接口 qov_start_drag_out</source>
        <translation>The host program&apos;s drag-out interface qov_start_drag_out was not found</translation>
    </message>
</context>
<context>
    <name>NativePicker</name>
    <message>
        <source>选择文件夹</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>选择要上传的文件</source>
        <translation>Choose files to upload</translation>
    </message>
    <message>
        <source>无法打开系统文件对话框</source>
        <translation>Couldn&apos;t open the system file dialog</translation>
    </message>
</context>
<context>
    <name>OfflineDownloadDialog</name>
    <message>
        <source>离线下载</source>
        <extracomment>dialog title: the server downloads links by itself</extracomment>
        <translation>Offline download</translation>
    </message>
    <message>
        <source>服务器会把这些链接下载到“%1”，关闭本程序也不影响。</source>
        <translation>The server will download these links to &quot;%1&quot; on its own; closing this program won&apos;t stop it.</translation>
    </message>
    <message>
        <source>下载链接</source>
        <extracomment>screen-reader name of the links field</extracomment>
        <translation>Download links</translation>
    </message>
    <message>
        <source>下载链接，每行一个(&amp;L)</source>
        <extracomment>field label; &amp; marks the Alt key letter</extracomment>
        <translation>Download &amp;links, one per line</translation>
    </message>
    <message>
        <source>下载工具</source>
        <extracomment>screen-reader name of the list of the server&apos;s download tools</extracomment>
        <translation>Download tool</translation>
    </message>
    <message>
        <source>下载工具(&amp;T)</source>
        <extracomment>field label; &amp; marks the Alt key letter</extracomment>
        <translation>Download &amp;tool</translation>
    </message>
    <message>
        <source>服务器没有可用的离线下载工具，请管理员在服务器设置中配置</source>
        <translation>The server has no offline download tools available. Ask the administrator to set one up in the server settings</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>开始下载</source>
        <extracomment>button</extracomment>
        <translation>Start download</translation>
    </message>
</context>
<context>
    <name>OfflineLinks</name>
    <message>
        <source>第 %1 行不是下载链接：%2</source>
        <extracomment>%1: the line&apos;s number; %2: the start of the line</extracomment>
        <translation>Line %1 isn&apos;t a download link: %2</translation>
    </message>
    <message>
        <source>请输入至少一个下载链接</source>
        <translation>Enter at least one download link</translation>
    </message>
</context>
<context>
    <name>OnboardingPage</name>
    <message>
        <source>欢迎使用Nuvra网盘</source>
        <translation>Welcome to Nuvra网盘</translation>
    </message>
    <message>
        <source>连接你的私有存储，六大数据中心一站直达：
全部文件、影视库、课程包、相册、文档、备份。</source>
        <translation>Connect to your private storage and reach all your files in one place:
movies, courses, photos, documents and backups.</translation>
    </message>
    <message>
        <source>上传下载都很快</source>
        <translation>Fast uploads and downloads</translation>
    </message>
    <message>
        <source>支持拖拽上传、多选批量下载、断点续传。
传输队列实时显示进度与速度，随时可取消。</source>
        <translation>Drag and drop to upload, select many files to download at once, and resume interrupted transfers.
The transfer queue shows live progress and speed, and you can cancel at any time.</translation>
    </message>
    <message>
        <source>在线预览与播放</source>
        <translation>Preview and play online</translation>
    </message>
    <message>
        <source>txt、图片、视频点开即看，不必先下载。
视频支持倍速与拖动进度条。</source>
        <translation>Open text files, pictures and videos right away, without downloading them first.
Videos support playback speed and seeking.</translation>
    </message>
    <message>
        <source>数据在内网，隐私可控</source>
        <translation>Your data stays on your network, under your control</translation>
    </message>
    <message>
        <source>服务运行在你自己的设备上，不经过第三方云。
账号信息仅保存在本机。</source>
        <translation>The service runs on your own device, with no third-party cloud in between.
Account details are stored only on this computer.</translation>
    </message>
    <message>
        <source>跳过</source>
        <extracomment>Button: skip the introduction</extracomment>
        <translation>Skip</translation>
    </message>
    <message>
        <source>下一步</source>
        <extracomment>Button: the introduction&apos;s next page</extracomment>
        <translation>Next</translation>
    </message>
    <message>
        <source>开始使用</source>
        <extracomment>Button on the introduction&apos;s last page: close it and start</extracomment>
        <translation>Get started</translation>
    </message>
</context>
<context>
    <name>PageParts</name>
    <message>
        <source>返回文件</source>
        <extracomment>tooltip of the close button of a management page: back to the file browser</extracomment>
        <translation>Back to files</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PartialFile</name>
    <message>
        <source>这是一个文件夹：%1</source>
        <translation>This is a folder: %1</translation>
    </message>
</context>
<context>
    <name>PathBar</name>
    <message>
        <source>路径</source>
        <extracomment>Name of the field where a server path is typed</extracomment>
        <translation>Path</translation>
    </message>
    <message>
        <source>输入服务器上的路径，按 Enter 打开</source>
        <translation>Type a path on the server and press Enter to open it</translation>
    </message>
</context>
<context>
    <name>PhotoWallModel</name>
    <message>
        <source>日期不详</source>
        <extracomment>heading in the photo wall over pictures with no known date</extracomment>
        <translation>Unknown date</translation>
    </message>
    <message>
        <source>yyyy 年 M 月</source>
        <extracomment>Heading in the photo wall over one month&apos;s pictures, a Qt date format: &quot;MMMM yyyy&quot; gives December 2026</extracomment>
        <translation>MMMM yyyy</translation>
    </message>
</context>
<context>
    <name>PropertiesDialog</name>
    <message>
        <source>类型</source>
        <extracomment>property name: the item&apos;s type</extracomment>
        <translation>Type</translation>
    </message>
    <message>
        <source>大小</source>
        <extracomment>property name: the item&apos;s size</extracomment>
        <translation>Size</translation>
    </message>
    <message>
        <source>修改时间</source>
        <extracomment>property name: when the item was last changed</extracomment>
        <translation>Modified</translation>
    </message>
    <message>
        <source>路径</source>
        <extracomment>property name: where the item is on the server</extracomment>
        <translation>Path</translation>
    </message>
    <message>
        <source>关闭</source>
        <extracomment>button</extracomment>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ProxyDialog</name>
    <message>
        <source>手动设置代理</source>
        <translation>Manual proxy settings</translation>
    </message>
    <message>
        <source>类型：</source>
        <extracomment>field label: the proxy&apos;s kind (HTTP or SOCKS5); keep one colon at the end</extracomment>
        <translation>Type:</translation>
    </message>
    <message>
        <source>例如 127.0.0.1</source>
        <extracomment>placeholder of the proxy server&apos;s address</extracomment>
        <translation>e.g. 127.0.0.1</translation>
    </message>
    <message>
        <source>服务器：</source>
        <extracomment>field label: the proxy server&apos;s address; keep one colon at the end</extracomment>
        <translation>Server:</translation>
    </message>
    <message>
        <source>端口：</source>
        <extracomment>field label; keep one colon at the end</extracomment>
        <translation>Port:</translation>
    </message>
    <message>
        <source>不需要时留空</source>
        <extracomment>placeholder of the proxy&apos;s optional user name and password</extracomment>
        <translation>Leave empty if not needed</translation>
    </message>
    <message>
        <source>用户名：</source>
        <extracomment>field label; keep one colon at the end</extracomment>
        <translation>Username:</translation>
    </message>
    <message>
        <source>密码：</source>
        <extracomment>field label; keep one colon at the end</extracomment>
        <translation>Password:</translation>
    </message>
    <message>
        <source>本机地址（127.0.0.1、localhost）总是直接连接；密码只以加密形式保存在本机。</source>
        <translation>Local addresses (127.0.0.1, localhost) always connect directly. The password is stored only on this computer, encrypted.</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <extracomment>button</extracomment>
        <translation>Save</translation>
    </message>
    <message>
        <source>请填写代理服务器的地址（不含 http:// 和路径）</source>
        <translation>Enter the proxy server&apos;s address (without http:// or a path)</translation>
    </message>
</context>
<context>
    <name>ReplyWatch</name>
    <message>
        <source>连接服务器超时</source>
        <translation>Connection to the server timed out</translation>
    </message>
    <message>
        <source>等待服务器响应超时</source>
        <translation>Timed out waiting for the server to respond</translation>
    </message>
    <message>
        <source>服务器响应中断超时</source>
        <translation>The server&apos;s response stalled and timed out</translation>
    </message>
    <message>
        <source>服务器的响应过大</source>
        <translation>The server&apos;s response is too large</translation>
    </message>
</context>
<context>
    <name>SavedServerList</name>
    <message>
        <source>最近登录的服务器</source>
        <translation>Recent servers</translation>
    </message>
    <message>
        <source>登录 %1</source>
        <extracomment>screen-reader name of a saved server&apos;s row; %1 is &quot;user · server&quot;</extracomment>
        <translation>Sign in to %1</translation>
    </message>
    <message>
        <source>需要输入密码</source>
        <translation>Password required</translation>
    </message>
    <message>
        <source>已记住密码</source>
        <translation>Password saved</translation>
    </message>
    <message>
        <source>从列表中移除</source>
        <extracomment>tooltip of the button that forgets a saved server</extracomment>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>从列表中移除 %1</source>
        <extracomment>screen-reader name of that button; %1 is &quot;user · server&quot;</extracomment>
        <translation>Remove %1 from list</translation>
    </message>
</context>
<context>
    <name>SavedServers</name>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Couldn&apos;t create the folder: %1</translation>
    </message>
    <message>
        <source>无法保存服务器列表：%1</source>
        <translation>Couldn&apos;t save the server list: %1</translation>
    </message>
</context>
<context>
    <name>SectionPages</name>
    <message>
        <source>传输模块尚未就绪</source>
        <translation>Transfers aren&apos;t ready yet</translation>
    </message>
    <message>
        <source>回收站尚未就绪</source>
        <translation>The Recycle Bin isn&apos;t ready yet</translation>
    </message>
    <message>
        <source>设置尚未就绪</source>
        <translation>Settings aren&apos;t ready yet</translation>
    </message>
</context>
<context>
    <name>SectionPlaceholder</name>
    <message>
        <source>请退出后重新登录</source>
        <translation>Please sign out and sign in again</translation>
    </message>
</context>
<context>
    <name>SegmentedDownload</name>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Can&apos;t write to the file: %1</translation>
    </message>
    <message>
        <source>下载未完成</source>
        <translation>Download incomplete</translation>
    </message>
    <message>
        <source>服务器提前结束了数据</source>
        <translation>The server stopped sending data too early</translation>
    </message>
    <message>
        <source>写入文件失败：%1</source>
        <translation>Writing to the file failed: %1</translation>
    </message>
</context>
<context>
    <name>ServerRefusal</name>
    <message>
        <source>该项目</source>
        <extracomment>Stands for the item&apos;s name when none is known: &quot;the item&quot;</extracomment>
        <translation>The item</translation>
    </message>
    <message>
        <source>同名项目</source>
        <extracomment>Stands for the item&apos;s name when the server did not say which item is meant</extracomment>
        <translation>An item with the same name</translation>
    </message>
    <message>
        <source>%1 已存在</source>
        <extracomment>%1: the item&apos;s name in quotes</extracomment>
        <translation>%1 already exists</translation>
    </message>
    <message>
        <source>不能在两个存储之间移动，请改用复制</source>
        <translation>Items can&apos;t be moved between storages. Copy them instead</translation>
    </message>
    <message>
        <source>%1 是存储的根目录，不能删除；请在服务器的存储管理中删除该存储</source>
        <translation>%1 is the root folder of a storage and can&apos;t be deleted. Remove the storage in the server&apos;s storage settings instead</translation>
    </message>
    <message>
        <source>文件夹密码不正确，或没有访问权限</source>
        <translation>Incorrect folder password, or you don&apos;t have access</translation>
    </message>
    <message>
        <source>没有权限：服务器不允许这个账号进行此操作</source>
        <translation>Permission denied: the server doesn&apos;t allow this account to do that</translation>
    </message>
    <message>
        <source>这个位置不属于任何存储，不能在这里新建或放入文件</source>
        <translation>This location isn&apos;t in any storage, so you can&apos;t create or add files here</translation>
    </message>
    <message>
        <source>%1 已不存在，请刷新后重试</source>
        <extracomment>%1: the item&apos;s name in quotes, or &quot;该项目&quot; (the item)</extracomment>
        <translation>%1 no longer exists. Refresh and try again</translation>
    </message>
    <message>
        <source>这个存储不支持上传</source>
        <translation>This storage doesn&apos;t support uploads</translation>
    </message>
    <message>
        <source>名称无效：不能包含“..”</source>
        <translation>Invalid name: it can&apos;t contain &quot;..&quot;</translation>
    </message>
    <message>
        <source>名称无效：不能包含 / 或 \ 等字符</source>
        <translation>Invalid name: it can&apos;t contain characters such as / or \</translation>
    </message>
    <message>
        <source>不能把文件夹移动或复制到它自己的子文件夹中</source>
        <translation>Can&apos;t move or copy a folder into one of its own subfolders</translation>
    </message>
    <message>
        <source>服务器拒绝：%1</source>
        <extracomment>%1: the server&apos;s own words (usually English)</extracomment>
        <translation>Server refused: %1</translation>
    </message>
    <message>
        <source>“%1”</source>
        <extracomment>Quotes around a file&apos;s name inside a sentence</extracomment>
        <translation>&quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>ServerTask</name>
    <message>
        <source>复制</source>
        <extracomment>kind of a background task on the server, shown in the server task list</extracomment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>移动</source>
        <extracomment>kind of a background task on the server, shown in the server task list</extracomment>
        <translation>Move</translation>
    </message>
    <message>
        <source>离线下载</source>
        <extracomment>kind of a background task on the server, shown in the server task list</extracomment>
        <translation>Offline download</translation>
    </message>
    <message>
        <source>离线下载转存</source>
        <extracomment>kind of a background task on the server, shown in the server task list</extracomment>
        <translation>Offline download transfer</translation>
    </message>
    <message>
        <source>上传到存储</source>
        <extracomment>kind of a background task on the server, shown in the server task list</extracomment>
        <translation>Upload to storage</translation>
    </message>
    <message>
        <source>解压</source>
        <extracomment>kind of a background task on the server, shown in the server task list</extracomment>
        <translation>Extract</translation>
    </message>
    <message>
        <source>排队中</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Queued</translation>
    </message>
    <message>
        <source>进行中</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Running</translation>
    </message>
    <message>
        <source>已完成</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Completed</translation>
    </message>
    <message>
        <source>正在取消</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Canceling</translation>
    </message>
    <message>
        <source>已取消</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>出错</source>
        <extracomment>state of a background task on the server that hit an error and may still go on or fail</extracomment>
        <translation>Error</translation>
    </message>
    <message>
        <source>失败</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Failed</translation>
    </message>
    <message>
        <source>等待重试</source>
        <extracomment>state of a background task on the server, shown in the server task list</extracomment>
        <translation>Waiting to retry</translation>
    </message>
    <message>
        <source>状态 %1</source>
        <extracomment>state of a server task this program does not know; %1 is the server&apos;s state number</extracomment>
        <translation>State %1</translation>
    </message>
</context>
<context>
    <name>ServerTaskListModel</name>
    <message>
        <source>已结束</source>
        <extracomment>state of a server task the server no longer lists</extracomment>
        <translation>Ended</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <extracomment>read out by screen readers for a server task: %1 its title, %2 its state and progress</extracomment>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>ServerTaskRows</name>
    <message>
        <source>取消</source>
        <extracomment>tooltip of a server task&apos;s button: stop the task on the server</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>重试</source>
        <extracomment>tooltip of a failed server task&apos;s button</extracomment>
        <translation>Retry</translation>
    </message>
    <message>
        <source>移除</source>
        <extracomment>tooltip of an ended server task&apos;s button: take it off the list</extracomment>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>ServerTaskView</name>
    <message>
        <source>服务器任务</source>
        <translation>Server tasks</translation>
    </message>
    <message>
        <source>没有服务器任务</source>
        <translation>No server tasks</translation>
    </message>
    <message>
        <source>在不同存储之间复制或移动、离线下载时，服务器在后台完成的工作显示在这里</source>
        <translation>Work the server does in the background, such as copying or moving between storages and offline downloads, shows up here</translation>
    </message>
    <message>
        <source>清除已结束</source>
        <extracomment>button that removes the server tasks that have ended from the list</extracomment>
        <translation>Clear ended</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 个任务，%1 个进行中（每 2 秒向服务器查询一次）</source>
        <extracomment>under the server&apos;s tasks: %n tasks in all, %1 of them still running</extracomment>
        <translation>
            <numerusform>%n task, %1 running (checked on the server every 2 seconds)</numerusform>
            <numerusform>%n tasks, %1 running (checked on the server every 2 seconds)</numerusform>
        </translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>menu entry of a server task that is still running: stops it</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>重试</source>
        <extracomment>menu entry of a failed server task: runs it again</extracomment>
        <translation>Retry</translation>
    </message>
    <message>
        <source>移除</source>
        <extracomment>menu entry of an ended server task: takes it off the list</extracomment>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>ServerTasks</name>
    <message>
        <source>取消失败：%1</source>
        <translation>Couldn&apos;t cancel: %1</translation>
    </message>
    <message>
        <source>重试失败：%1</source>
        <translation>Couldn&apos;t retry: %1</translation>
    </message>
</context>
<context>
    <name>SessionRenewal</name>
    <message>
        <source>登录已失效，请重新登录</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>无法设置开机自动启动</source>
        <translation>Couldn&apos;t change the Start with Windows setting</translation>
    </message>
    <message>
        <source>选择默认下载目录</source>
        <translation>Choose default download folder</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>账号</source>
        <extracomment>Section heading on the settings page</extracomment>
        <translation>Account</translation>
    </message>
    <message>
        <source>下载与传输</source>
        <extracomment>Section heading on the settings page</extracomment>
        <translation>Downloads and transfers</translation>
    </message>
    <message>
        <source>更改</source>
        <extracomment>Button: choose another default download folder</extracomment>
        <translation>Change</translation>
    </message>
    <message>
        <source>默认下载目录</source>
        <translation>Default download folder</translation>
    </message>
    <message>
        <source>更改默认下载目录</source>
        <translation>Change default download folder</translation>
    </message>
    <message>
        <source>每次下载前询问保存位置</source>
        <translation>Ask where to save each download</translation>
    </message>
    <message>
        <source>关闭后，下载直接保存到默认下载目录</source>
        <translation>When off, downloads go straight to the default download folder</translation>
    </message>
    <message>
        <source>同时传输数</source>
        <translation>Simultaneous transfers</translation>
    </message>
    <message>
        <source>单个文件的连接数</source>
        <translation>Connections per file</translation>
    </message>
    <message>
        <source>下载限速</source>
        <translation>Download limit</translation>
    </message>
    <message>
        <source>上传限速</source>
        <translation>Upload limit</translation>
    </message>
    <message>
        <source>询问</source>
        <extracomment>Drop-down choice: ask each time what to do</extracomment>
        <translation>Ask</translation>
    </message>
    <message>
        <source>保留两者</source>
        <extracomment>Same-name file: keep both (the new one is renamed)</extracomment>
        <translation>Keep both</translation>
    </message>
    <message>
        <source>跳过</source>
        <extracomment>Same-name file: skip this file</extracomment>
        <translation>Skip</translation>
    </message>
    <message>
        <source>替换</source>
        <extracomment>Same-name file: replace the existing one</extracomment>
        <translation>Replace</translation>
    </message>
    <message>
        <source>上传遇到同名文件时</source>
        <translation>When an uploaded file already exists</translation>
    </message>
    <message>
        <source>目标文件夹已有同名文件：询问，或直接保留两者、跳过、替换</source>
        <translation>The target folder already has a file with the same name: ask, or always keep both, skip or replace</translation>
    </message>
    <message>
        <source>使用系统代理</source>
        <translation>Use system proxy</translation>
    </message>
    <message>
        <source>不使用</source>
        <extracomment>Network proxy choice: no proxy</extracomment>
        <translation>No proxy</translation>
    </message>
    <message>
        <source>手动设置…</source>
        <translation>Manual…</translation>
    </message>
    <message>
        <source>网络代理</source>
        <translation>Network proxy</translation>
    </message>
    <message>
        <source>下载遇到同名文件时</source>
        <translation>When a downloaded file already exists</translation>
    </message>
    <message>
        <source>下载文件夹已有同名文件：默认保留两者（另存为“名称 (1)”）</source>
        <translation>The download folder already has a file with the same name: keep both by default (saved as &quot;Name (1)&quot;)</translation>
    </message>
    <message>
        <source>删除前确认</source>
        <translation>Confirm before deleting</translation>
    </message>
    <message>
        <source>删除文件或文件夹时弹出确认框</source>
        <translation>Ask for confirmation when deleting files or folders</translation>
    </message>
    <message>
        <source>最小化到通知区域</source>
        <translation>Minimize to notification area</translation>
    </message>
    <message>
        <source>退出</source>
        <extracomment>Closing the window during transfers: quit the program</extracomment>
        <translation>Quit</translation>
    </message>
    <message>
        <source>传输时关闭窗口</source>
        <translation>Closing the window during transfers</translation>
    </message>
    <message>
        <source>有任务正在传输时关闭窗口：询问，或直接最小化到通知区域、退出（下次继续）</source>
        <translation>Closing the window while files are transferring: ask, or always minimize to the notification area or quit (resume next time)</translation>
    </message>
    <message>
        <source>传输完成时通知</source>
        <translation>Notify when transfers finish</translation>
    </message>
    <message>
        <source>窗口不在前台时，全部任务结束后发出系统通知</source>
        <translation>Show a system notification when all transfers have ended while the window is in the background</translation>
    </message>
    <message>
        <source>界面</source>
        <extracomment>Section heading on the settings page (appearance)</extracomment>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>主题外观</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <extracomment>Theme: follow the system&apos;s light or dark mode
----------
Language choice: the language of the operating system</extracomment>
        <translation>Follow system</translation>
    </message>
    <message>
        <source>浅色</source>
        <extracomment>Theme: light</extracomment>
        <translation>Light</translation>
    </message>
    <message>
        <source>深色</source>
        <extracomment>Theme: dark</extracomment>
        <translation>Dark</translation>
    </message>
    <message>
        <source>显示缩略图</source>
        <translation>Show thumbnails</translation>
    </message>
    <message>
        <source>图片与视频显示预览缩略图</source>
        <translation>Show preview thumbnails for pictures and videos</translation>
    </message>
    <message>
        <source>系统</source>
        <extracomment>Section heading on the settings page (start with the operating system)</extracomment>
        <translation>System</translation>
    </message>
    <message>
        <source>开机自动启动</source>
        <translation>Start with Windows</translation>
    </message>
    <message>
        <source>登录 Windows 后自动运行Nuvra网盘</source>
        <translation>Run Nuvra网盘 automatically when you sign in to Windows</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>清除本机保存的服务器地址与账号</source>
        <translation>Remove the server address and account saved on this computer</translation>
    </message>
    <message>
        <source>关于</source>
        <extracomment>Section heading on the settings page</extracomment>
        <translation>About</translation>
    </message>
    <message>
        <source>Nuvra 出品 · 你的 AList 私有云客户端</source>
        <translation>Made by Nuvra · Your private AList cloud client</translation>
    </message>
    <message>
        <source>播放格式说明</source>
        <translation>Video playback</translation>
    </message>
    <message>
        <source>搜索说明</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>未登录</source>
        <extracomment>In place of the user name when nobody is signed in</extracomment>
        <translation>Not signed in</translation>
    </message>
    <message>
        <source>每个文件只用一个连接下载</source>
        <translation>Each file downloads over a single connection</translation>
    </message>
    <message>
        <source>所有下载共用 %1</source>
        <extracomment>%1 is a speed such as &quot;2 MB/s&quot;</extracomment>
        <translation>%1 shared by all downloads</translation>
    </message>
    <message>
        <source>不限制下载速度</source>
        <translation>No download speed limit</translation>
    </message>
    <message>
        <source>所有上传共用 %1</source>
        <extracomment>%1 is a speed such as &quot;2 MB/s&quot;</extracomment>
        <translation>%1 shared by all uploads</translation>
    </message>
    <message>
        <source>不限制上传速度</source>
        <translation>No upload speed limit</translation>
    </message>
    <message>
        <source>跟随系统设置（含 http_proxy / https_proxy 环境变量）</source>
        <translation>Follows the system settings (including the http_proxy / https_proxy environment variables)</translation>
    </message>
    <message>
        <source>所有连接都直接连接服务器</source>
        <translation>All connections go directly to the server</translation>
    </message>
    <message>
        <source>自定义…</source>
        <extracomment>Last entry of a speed-limit list: enter a value of one&apos;s own</extracomment>
        <translation>Custom…</translation>
    </message>
    <message>
        <source>自定义下载限速</source>
        <translation>Custom download limit</translation>
    </message>
    <message>
        <source>自定义上传限速</source>
        <translation>Custom upload limit</translation>
    </message>
    <message>
        <source>界面文字的语言，选择后立即生效</source>
        <translation>Language of the interface; takes effect immediately</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <extracomment>%1 is the program&apos;s version number</extracomment>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>在线播放依赖 Windows 自带解码器：MP4(H.264/AAC) 可直接播放；MKV / AVI / HEVC 等格式需安装 K-Lite 解码包（约 18MB）。</source>
        <translation>Playback uses the decoders built into Windows: MP4 (H.264/AAC) plays directly; MKV, AVI, HEVC and other formats need the K-Lite Codec Pack (about 18 MB).</translation>
    </message>
    <message>
        <source>搜索由客户端遍历目录实现，大目录首次搜索需要数秒；结果按匹配文件名展示，点击可跳转到所在目录。</source>
        <translation>Search is done by the client going through the folders, so the first search of a large folder takes a few seconds. Results are listed by matching file name; click one to go to its folder.</translation>
    </message>
    <message numerus="yes">
        <source>当前 %n 个，NAS 内存有限时建议 1~2</source>
        <extracomment>%n is how many transfers run at the same time</extracomment>
        <translation>
            <numerusform>Currently %n at a time; 1–2 recommended if the NAS is low on memory</numerusform>
            <numerusform>Currently %n at a time; 1–2 recommended if the NAS is low on memory</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>16 MB 以上的文件同时用 %n 个连接下载；云盘限制单个连接的速度时更快</source>
        <translation>
            <numerusform>Files over 16 MB download over %n connection at once; faster when a cloud drive limits the speed of each connection</numerusform>
            <numerusform>Files over 16 MB download over %n connections at once; faster when a cloud drive limits the speed of each connection</numerusform>
        </translation>
    </message>
    <message>
        <source>代理设置未能保存：%1</source>
        <extracomment>%1 is the reason</extracomment>
        <translation>Couldn&apos;t save the proxy settings: %1</translation>
    </message>
</context>
<context>
    <name>ShareLink</name>
    <message>
        <source>获取链接失败：%1</source>
        <translation>Couldn&apos;t get the link: %1</translation>
    </message>
    <message>
        <source>分享链接已复制到剪贴板</source>
        <translation>Share link copied to the clipboard</translation>
    </message>
</context>
<context>
    <name>SideNav</name>
    <message>
        <source>文件</source>
        <extracomment>navigation rail, a short label under an icon: the file browser</extracomment>
        <translation>Files</translation>
    </message>
    <message>
        <source>传输</source>
        <extracomment>navigation rail: uploads and downloads</extracomment>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>图片</source>
        <extracomment>navigation rail: every picture on the server</extracomment>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>视频</source>
        <extracomment>navigation rail: every video on the server</extracomment>
        <translation>Videos</translation>
    </message>
    <message>
        <source>文档</source>
        <extracomment>navigation rail: every document on the server</extracomment>
        <translation>Documents</translation>
    </message>
    <message>
        <source>设置</source>
        <extracomment>navigation rail</extracomment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>回收站</source>
        <extracomment>navigation rail</extracomment>
        <translation>Recycle Bin</translation>
    </message>
    <message>
        <source>刷新</source>
        <extracomment>tooltip of the refresh button at the rail&apos;s bottom</extracomment>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>传输模块尚未就绪，请重新登录</source>
        <translation>Transfers aren&apos;t ready yet. Please sign in again.</translation>
    </message>
    <message>
        <source>回收站尚未就绪，请重新登录</source>
        <translation>The Recycle Bin isn&apos;t ready yet. Please sign in again.</translation>
    </message>
</context>
<context>
    <name>SpeedLimit</name>
    <message>
        <source>不限</source>
        <extracomment>A speed limit of none, in the settings&apos; choices</extracomment>
        <translation>No limit</translation>
    </message>
    <message>
        <source>限速 %1</source>
        <extracomment>Beside the total speed of the transfer page; %1: the limits, as &quot;↓5 MB/s ↑1 MB/s&quot;</extracomment>
        <translation>Limit %1</translation>
    </message>
</context>
<context>
    <name>SpeedLimitDialog</name>
    <message>
        <source>速度上限：</source>
        <extracomment>field label before the number and its unit</extracomment>
        <translation>Speed limit:</translation>
    </message>
    <message>
        <source>速度上限</source>
        <extracomment>screen-reader name of the number field</extracomment>
        <translation>Speed limit</translation>
    </message>
    <message>
        <source>单位</source>
        <extracomment>screen-reader name of the unit list (KB/s, MB/s)</extracomment>
        <translation>Unit</translation>
    </message>
    <message>
        <source>所有正在进行的任务共用这个速度，设置后立即生效。</source>
        <translation>All running transfers share this speed. Takes effect immediately.</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <extracomment>button</extracomment>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>正在搜索…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>服务器索引</source>
        <extracomment>In brackets after the number of search results: found through the server&apos;s search index</extracomment>
        <translation>server index</translation>
    </message>
    <message>
        <source>逐个文件夹查找</source>
        <extracomment>In brackets after the number of search results: found by looking through each folder</extracomment>
        <translation>folder by folder</translation>
    </message>
    <message>
        <source>Nuvra网盘 %1 · 自建 AList 客户端</source>
        <extracomment>%1 is the program&apos;s version number</extracomment>
        <translation>Nuvra网盘 %1 · Client for self-hosted AList</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 个结果（%1）· 点击可跳转到所在目录</source>
        <extracomment>%n is the number of results, %1 how they were found (the server&apos;s index or a walk through the folders)</extracomment>
        <translation>
            <numerusform>Found %n result (%1) · Click it to go to its folder</numerusform>
            <numerusform>Found %n results (%1) · Click one to go to its folder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 项</source>
        <extracomment>Status bar, first of three counts joined by &quot; · &quot;: all items shown</extracomment>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件夹</source>
        <extracomment>Status bar, second of three counts joined by &quot; · &quot;</extracomment>
        <translation>
            <numerusform>%n folder</numerusform>
            <numerusform>%n folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件</source>
        <extracomment>Status bar, third of three counts joined by &quot; · &quot;</extracomment>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message>
        <source>共 %1</source>
        <extracomment>Status bar: %1 is the total size of the files shown</extracomment>
        <translation>%1 total</translation>
    </message>
</context>
<context>
    <name>TargetDialog</name>
    <message>
        <source>根目录（全部存储）</source>
        <extracomment>the server&apos;s root folder, which holds every storage</extracomment>
        <translation>Root (all storages)</translation>
    </message>
    <message>
        <source>复制到</source>
        <extracomment>dialog title when copying items</extracomment>
        <translation>Copy to</translation>
    </message>
    <message>
        <source>移动到</source>
        <extracomment>dialog title when moving items</extracomment>
        <translation>Move to</translation>
    </message>
    <message>
        <source>常用位置</source>
        <extracomment>screen-reader name of the list of quick folders and recent targets</extracomment>
        <translation>Quick access</translation>
    </message>
    <message>
        <source>最近使用：%1</source>
        <extracomment>screen-reader text of a recently used target folder %1</extracomment>
        <translation>Recent: %1</translation>
    </message>
    <message>
        <source>服务器上的文件夹</source>
        <translation>Folders on the server</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <extracomment>button</extracomment>
        <translation>New folder</translation>
    </message>
    <message>
        <source>在选中的文件夹里新建文件夹 (Ctrl+Shift+N)</source>
        <translation>New folder in the selected folder (Ctrl+Shift+N)</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>复制到这里</source>
        <extracomment>button when copying items into the chosen folder</extracomment>
        <translation>Copy here</translation>
    </message>
    <message>
        <source>移动到这里</source>
        <extracomment>button when moving items into the chosen folder</extracomment>
        <translation>Move here</translation>
    </message>
    <message>
        <source>请选择一个文件夹</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>文件夹“%1”已不存在</source>
        <translation>The folder &quot;%1&quot; no longer exists</translation>
    </message>
    <message>
        <source>目标文件夹：%1</source>
        <translation>Destination: %1</translation>
    </message>
    <message>
        <source>文件夹名不能包含“/”或“\”，也不能是“.”或“..”</source>
        <translation>Folder names can&apos;t contain &quot;/&quot; or &quot;\&quot;, or be &quot;.&quot; or &quot;..&quot;</translation>
    </message>
</context>
<context>
    <name>TargetRule</name>
    <message>
        <source>不能把“%1”复制到它自己里面，请选择别的文件夹</source>
        <translation>Can&apos;t copy &quot;%1&quot; into itself. Choose another folder.</translation>
    </message>
    <message>
        <source>不能把“%1”移动到它自己里面，请选择别的文件夹</source>
        <translation>Can&apos;t move &quot;%1&quot; into itself. Choose another folder.</translation>
    </message>
    <message>
        <source>“%1”已在这个文件夹中，请选择别的文件夹</source>
        <translation>&quot;%1&quot; is already in this folder. Choose another folder.</translation>
    </message>
</context>
<context>
    <name>TextPreview</name>
    <message>
        <source>服务端响应不是有效的 UTF-8</source>
        <translation>The server&apos;s response isn&apos;t valid UTF-8</translation>
    </message>
    <message>
        <source>正在读取文件…</source>
        <translation>Loading file…</translation>
    </message>
    <message>
        <source>排版后的 %1</source>
        <extracomment>accessible name of the formatted view of a Markdown file; %1 is the file&apos;s name</extracomment>
        <translation>%1, formatted</translation>
    </message>
    <message>
        <source>缩小字号</source>
        <translation>Smaller text</translation>
    </message>
    <message>
        <source>放大字号</source>
        <translation>Larger text</translation>
    </message>
    <message>
        <source>显示源代码</source>
        <extracomment>tooltip: show a Markdown file as plain text</extracomment>
        <translation>Show source</translation>
    </message>
    <message>
        <source>重新加载</source>
        <extracomment>tooltip: read the file from the server again</extracomment>
        <translation>Reload</translation>
    </message>
    <message>
        <source>关闭</source>
        <extracomment>tooltip of the text preview&apos;s close button</extracomment>
        <translation>Close</translation>
    </message>
    <message>
        <source>重试</source>
        <extracomment>button under the error of a text preview: read the file again</extracomment>
        <translation>Retry</translation>
    </message>
    <message>
        <source>不换行</source>
        <extracomment>tooltip of the wrap button while long lines wrap: pressing it stops that</extracomment>
        <translation>Don&apos;t wrap lines</translation>
    </message>
    <message>
        <source>自动换行</source>
        <extracomment>tooltip of the wrap button while long lines do not wrap: pressing it wraps them</extracomment>
        <translation>Wrap long lines</translation>
    </message>
    <message>
        <source>显示排版</source>
        <extracomment>tooltip: show a Markdown file formatted</extracomment>
        <translation>Show formatted</translation>
    </message>
    <message>
        <source>没有可用的文件地址</source>
        <translation>No address for this file</translation>
    </message>
    <message>
        <source>读取失败：HTTP %1</source>
        <extracomment>%1 is the HTTP status the server answered with</extracomment>
        <translation>Couldn&apos;t read the file: HTTP %1</translation>
    </message>
    <message>
        <source>服务端返回错误：%1</source>
        <extracomment>%1 is the server&apos;s own message</extracomment>
        <translation>Server error: %1</translation>
    </message>
    <message>
        <source>服务端返回错误</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>读取失败：%1</source>
        <extracomment>%1 says why</extracomment>
        <translation>Couldn&apos;t read the file: %1</translation>
    </message>
</context>
<context>
    <name>TextPromptDialog</name>
    <message>
        <source>新建文件夹</source>
        <extracomment>dialog title</extracomment>
        <translation>New folder</translation>
    </message>
    <message>
        <source>创建</source>
        <extracomment>button: create the new folder</extracomment>
        <translation>Create</translation>
    </message>
    <message>
        <source>重命名</source>
        <extracomment>dialog title</extracomment>
        <translation>Rename</translation>
    </message>
    <message>
        <source>确定</source>
        <extracomment>button</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存到</source>
        <extracomment>dialog title: choosing the local folder downloads go to</extracomment>
        <translation>Save to</translation>
    </message>
    <message>
        <source>本地文件夹路径</source>
        <extracomment>field label</extracomment>
        <translation>Local folder path</translation>
    </message>
    <message>
        <source>C:\Users\你的用户名\Downloads</source>
        <extracomment>placeholder: an example of a local folder path</extracomment>
        <translation>C:\Users\YourName\Downloads</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button</extracomment>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>上传</source>
        <extracomment>Button: upload files</extracomment>
        <translation>Upload</translation>
    </message>
    <message>
        <source>上传文件夹</source>
        <translation>Upload folder</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>离线下载</source>
        <translation>Offline download</translation>
    </message>
    <message>
        <source>列表视图</source>
        <translation>List view</translation>
    </message>
    <message>
        <source>网格视图</source>
        <translation>Grid view</translation>
    </message>
    <message>
        <source>下载</source>
        <extracomment>Button: download the selected items</extracomment>
        <translation>Download</translation>
    </message>
    <message>
        <source>移动到…</source>
        <translation>Move to…</translation>
    </message>
    <message>
        <source>复制到…</source>
        <translation>Copy to…</translation>
    </message>
    <message>
        <source>删除</source>
        <extracomment>Button: delete the selected items</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>移到回收站 (Delete)</source>
        <translation>Move to Recycle Bin (Delete)</translation>
    </message>
    <message>
        <source>更多</source>
        <extracomment>Tooltip of the button that opens more actions for the selection</extracomment>
        <translation>More</translation>
    </message>
    <message>
        <source>更多操作</source>
        <translation>More actions</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>Button: end the selection</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消选择 (Esc)</source>
        <translation>Clear selection (Esc)</translation>
    </message>
    <message numerus="yes">
        <source>已选 %n 项</source>
        <extracomment>%n is the number of selected items</extracomment>
        <translation>
            <numerusform>%n item selected</numerusform>
            <numerusform>%n items selected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <source>后退</source>
        <extracomment>Tooltip of a button: go back to the previous folder</extracomment>
        <translation>Back</translation>
    </message>
    <message>
        <source>前进</source>
        <extracomment>Tooltip of a button: go forward again</extracomment>
        <translation>Forward</translation>
    </message>
    <message>
        <source>刷新</source>
        <extracomment>Tooltip of a button: reload the folder</extracomment>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>搜索全部文件…</source>
        <translation>Search all files…</translation>
    </message>
    <message>
        <source>搜索全部文件</source>
        <translation>Search all files</translation>
    </message>
    <message>
        <source>清除</source>
        <extracomment>Tooltip of the button that empties the search box</extracomment>
        <translation>Clear</translation>
    </message>
    <message>
        <source>账户</source>
        <extracomment>Tooltip of the user&apos;s badge that opens the account menu</extracomment>
        <translation>Account</translation>
    </message>
    <message>
        <source>设置</source>
        <extracomment>Account menu entry: open the settings page</extracomment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>键盘快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>切换服务器</source>
        <translation>Switch server</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Sign out</translation>
    </message>
    <message numerus="yes">
        <source>%n 个存储已连接</source>
        <extracomment>%n is the number of storages the server has mounted</extracomment>
        <translation>
            <numerusform>%n storage connected</numerusform>
            <numerusform>%n storages connected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransferAction</name>
    <message>
        <source>暂停</source>
        <extracomment>button of a running transfer</extracomment>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <extracomment>button of a paused transfer</extracomment>
        <translation>Resume</translation>
    </message>
    <message>
        <source>重试</source>
        <extracomment>button of a failed or canceled transfer</extracomment>
        <translation>Retry</translation>
    </message>
    <message>
        <source>打开位置</source>
        <extracomment>button of a finished download: show the file in the system&apos;s file manager</extracomment>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>已在云端</source>
        <extracomment>mark of a finished upload: the file is on the server now</extracomment>
        <translation>On server</translation>
    </message>
    <message>
        <source>取消</source>
        <extracomment>button of an unfinished transfer: stop it and drop it</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>移除</source>
        <extracomment>button of a finished transfer: take it off the list</extracomment>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>TransferListModel</name>
    <message>
        <source>%1
详情：%2</source>
        <extracomment>tooltip of a failed transfer: %1 the advice shown in the row, %2 the server&apos;s own words</extracomment>
        <translation>%1
Details: %2</translation>
    </message>
</context>
<context>
    <name>TransferManager</name>
    <message>
        <source>文件名无法在本地使用：%1</source>
        <translation>The file name can&apos;t be used on this computer: %1</translation>
    </message>
    <message>
        <source>无法读取文件夹“%1”：%2</source>
        <translation>Can&apos;t read folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件夹“%1”未完整下载：%2</source>
        <extracomment>%2: what was left out and why</extracomment>
        <translation>Folder &quot;%1&quot; wasn&apos;t fully downloaded: %2</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>已取消</source>
        <extracomment>A transfer&apos;s state in its row</extracomment>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>已跳过：“%1” 已存在</source>
        <translation>Skipped: &quot;%1&quot; already exists</translation>
    </message>
    <message>
        <source>传输失败</source>
        <translation>Transfer failed</translation>
    </message>
    <message numerus="yes">
        <source>（%n 秒后自动重试 %1/%2）</source>
        <extracomment>Appended to the reason a transfer failed; %n: seconds until the next try; %1/%2: try number out of the most tries</extracomment>
        <translation>
            <numerusform> (retry %1/%2 in %n second)</numerusform>
            <numerusform> (retry %1/%2 in %n seconds)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransferPage</name>
    <message>
        <source>还没有上传任务</source>
        <translation>No uploads yet</translation>
    </message>
    <message>
        <source>还没有下载任务</source>
        <translation>No downloads yet</translation>
    </message>
    <message>
        <source>还没有已完成的任务</source>
        <translation>No completed tasks yet</translation>
    </message>
    <message>
        <source>没有服务器任务</source>
        <translation>No server tasks</translation>
    </message>
    <message>
        <source>暂无传输任务</source>
        <translation>No transfers</translation>
    </message>
    <message>
        <source>全部</source>
        <extracomment>filter chip over the transfer list: every task</extracomment>
        <translation>All</translation>
    </message>
    <message>
        <source>上传</source>
        <extracomment>filter chip over the transfer list: uploads only</extracomment>
        <translation>Uploads</translation>
    </message>
    <message>
        <source>下载</source>
        <extracomment>filter chip over the transfer list: downloads only</extracomment>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>已完成</source>
        <extracomment>filter chip over the transfer list: finished tasks only
----------
title of the card counting the finished tasks</extracomment>
        <translation>Completed</translation>
    </message>
    <message>
        <source>服务器任务</source>
        <extracomment>filter chip over the transfer list: the server&apos;s background tasks</extracomment>
        <translation>Server tasks</translation>
    </message>
    <message>
        <source>全部暂停</source>
        <extracomment>button under the transfer list</extracomment>
        <translation>Pause all</translation>
    </message>
    <message>
        <source>全部继续</source>
        <extracomment>button under the transfer list
----------
button beside &quot;上次有 N 个任务未完成&quot;: resumes those tasks</extracomment>
        <translation>Resume all</translation>
    </message>
    <message>
        <source>重试失败</source>
        <extracomment>button under the transfer list: retries every failed task</extracomment>
        <translation>Retry failed</translation>
    </message>
    <message>
        <source>清除完成</source>
        <extracomment>button under the transfer list: removes the finished tasks</extracomment>
        <translation>Clear completed</translation>
    </message>
    <message>
        <source>清空</source>
        <extracomment>button under the transfer list: removes every task</extracomment>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>传输任务</source>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>在文件列表里右键「上传 / 下载」，或直接把文件拖进窗口</source>
        <translation>Right-click in the file list and choose Upload or Download, or drag files into the window</translation>
    </message>
    <message>
        <source>传输</source>
        <extracomment>title of the transfers page</extracomment>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>同时传输数</source>
        <extracomment>tool tip of the button that sets how many tasks transfer at the same time</extracomment>
        <translation>Simultaneous transfers</translation>
    </message>
    <message numerus="yes">
        <source>同时 %n 个任务</source>
        <extracomment>menu entry: transfer %n tasks at the same time</extracomment>
        <translation>
            <numerusform>%n task at a time</numerusform>
            <numerusform>%n tasks at a time</numerusform>
        </translation>
    </message>
    <message>
        <source>正在上传</source>
        <extracomment>title of the card counting the uploads that run</extracomment>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>正在下载</source>
        <extracomment>title of the card counting the downloads that run</extracomment>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>失败</source>
        <extracomment>title of the card counting the failed tasks</extracomment>
        <translation>Failed</translation>
    </message>
    <message>
        <source>全部清除</source>
        <extracomment>button beside &quot;上次有 N 个任务未完成&quot;: drops those tasks</extracomment>
        <translation>Discard all</translation>
    </message>
    <message numerus="yes">
        <source>上次有 %n 个任务未完成</source>
        <translation>
            <numerusform>%n task was left unfinished last time</numerusform>
            <numerusform>%n tasks were left unfinished last time</numerusform>
        </translation>
    </message>
    <message>
        <source>实时速度 %1</source>
        <extracomment>%1 is the current speed of all transfers, for example &quot;1.2 MB/s&quot;</extracomment>
        <translation>Current speed %1</translation>
    </message>
    <message>
        <source>并发 %1</source>
        <extracomment>button text: %1 is how many tasks may transfer at the same time</extracomment>
        <translation>%1 at a time</translation>
    </message>
    <message>
        <source>空闲</source>
        <extracomment>shown on a card instead of a speed while nothing transfers</extracomment>
        <translation>Idle</translation>
    </message>
    <message>
        <source>可重试</source>
        <extracomment>shown on the card of failed tasks: they can be retried</extracomment>
        <translation>Can retry</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 个任务</source>
        <extracomment>under the transfer list: how many tasks there are</extracomment>
        <translation>
            <numerusform>%n task</numerusform>
            <numerusform>%n tasks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>共 %n 个任务（当前筛选 %1 个）</source>
        <extracomment>under the transfer list: %n tasks in all, %1 of them shown by the chosen filter</extracomment>
        <translation>
            <numerusform>%n task (%1 shown)</numerusform>
            <numerusform>%n tasks (%1 shown)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransferPanel</name>
    <message>
        <source>展开或收起传输列表</source>
        <translation>Expand or collapse the transfer list</translation>
    </message>
    <message>
        <source>传输任务</source>
        <extracomment>accessible name of the list in the transfer panel</extracomment>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>查看全部传输任务</source>
        <translation>View all transfers</translation>
    </message>
    <message numerus="yes">
        <source>上传 %n</source>
        <extracomment>part of the transfer panel&apos;s title: how many uploads are under way</extracomment>
        <translation>
            <numerusform>%n up</numerusform>
            <numerusform>%n up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>下载 %n</source>
        <extracomment>part of the transfer panel&apos;s title: how many downloads are under way</extracomment>
        <translation>
            <numerusform>%n down</numerusform>
            <numerusform>%n down</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>暂停 %n</source>
        <extracomment>part of the transfer panel&apos;s title: how many transfers are paused</extracomment>
        <translation>
            <numerusform>%n paused</numerusform>
            <numerusform>%n paused</numerusform>
        </translation>
    </message>
    <message>
        <source>传输完成</source>
        <translation>Transfers completed</translation>
    </message>
    <message>
        <source>暂无进行中任务</source>
        <translation>No active transfers</translation>
    </message>
</context>
<context>
    <name>TransferRefusal</name>
    <message>
        <source>服务器拒绝了登录信息（HTTP 401），请重新登录</source>
        <translation>The server rejected your sign-in (HTTP 401); please sign in again</translation>
    </message>
    <message>
        <source>服务器拒绝访问（HTTP 403）</source>
        <translation>The server denied access (HTTP 403)</translation>
    </message>
    <message>
        <source>服务器上找不到目标文件夹（HTTP 404）</source>
        <translation>The target folder wasn&apos;t found on the server (HTTP 404)</translation>
    </message>
    <message>
        <source>服务器上找不到这个文件（HTTP 404）</source>
        <translation>This file wasn&apos;t found on the server (HTTP 404)</translation>
    </message>
    <message>
        <source>服务器不允许这个操作（HTTP 405）</source>
        <translation>The server doesn&apos;t allow this operation (HTTP 405)</translation>
    </message>
    <message>
        <source>服务器等待请求超时（HTTP 408）</source>
        <translation>The server timed out waiting for the request (HTTP 408)</translation>
    </message>
    <message>
        <source>文件超过服务器或反向代理允许的大小（HTTP 413）</source>
        <translation>The file is larger than the server or reverse proxy allows (HTTP 413)</translation>
    </message>
    <message>
        <source>请求过于频繁，服务器要求稍后再试（HTTP 429）</source>
        <translation>Too many requests; the server asks you to try again later (HTTP 429)</translation>
    </message>
    <message>
        <source>服务器内部错误（HTTP 500）</source>
        <translation>Internal server error (HTTP 500)</translation>
    </message>
    <message>
        <source>服务器不支持这个请求（HTTP %1）</source>
        <translation>The server doesn&apos;t support this request (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器网关错误（HTTP 502）：反向代理后面的服务没有响应</source>
        <translation>Bad gateway (HTTP 502): the service behind the reverse proxy isn&apos;t responding</translation>
    </message>
    <message>
        <source>服务器暂时不可用（HTTP 503）</source>
        <translation>The server is temporarily unavailable (HTTP 503)</translation>
    </message>
    <message>
        <source>服务器网关超时（HTTP 504）：反向代理后面的服务响应太慢</source>
        <translation>Gateway timed out (HTTP 504): the service behind the reverse proxy is responding too slowly</translation>
    </message>
    <message>
        <source>服务器出错（HTTP %1）</source>
        <translation>Server error (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器拒绝了请求（HTTP %1）</source>
        <translation>The server refused the request (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器返回了无法跟随的跳转（HTTP %1）</source>
        <translation>The server returned a redirect that can&apos;t be followed (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器的回答无法识别（HTTP %1）</source>
        <translation>The server&apos;s response wasn&apos;t recognized (HTTP %1)</translation>
    </message>
    <message>
        <source>上传失败：%1</source>
        <extracomment>%1 says why the upload failed</extracomment>
        <translation>Upload failed: %1</translation>
    </message>
    <message>
        <source>下载失败：%1</source>
        <extracomment>%1 says why the download failed</extracomment>
        <translation>Download failed: %1</translation>
    </message>
    <message>
        <source>跳转次数过多（可能是跳转循环）</source>
        <translation>Too many redirects (possibly a redirect loop)</translation>
    </message>
    <message>
        <source>服务器的回答不是 AList 的格式（可能被反向代理或登录页改写）</source>
        <translation>The server&apos;s response isn&apos;t in AList format (a reverse proxy or sign-in page may have changed it)</translation>
    </message>
</context>
<context>
    <name>TransferRowDelegate</name>
    <message>
        <source>保存到 %1</source>
        <extracomment>second line of a download&apos;s row; %1 is the local folder it is saved in</extracomment>
        <translation>Save to %1</translation>
    </message>
    <message>
        <source>上传到 %1</source>
        <extracomment>second line of an upload&apos;s row; %1 is the folder on the server</extracomment>
        <translation>Upload to %1</translation>
    </message>
</context>
<context>
    <name>TransferTask</name>
    <message>
        <source>剩余不到 1 秒</source>
        <extracomment>Time left of a running transfer</extracomment>
        <translation>&lt;1 s left</translation>
    </message>
    <message numerus="yes">
        <source>剩余 %n 秒</source>
        <translation>
            <numerusform>%n s left</numerusform>
            <numerusform>%n s left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>剩余约 %n 分钟</source>
        <translation>
            <numerusform>~%n min left</numerusform>
            <numerusform>~%n min left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>剩余约 %n 小时</source>
        <translation>
            <numerusform>~%n h left</numerusform>
            <numerusform>~%n h left</numerusform>
        </translation>
    </message>
    <message>
        <source>排队中…</source>
        <extracomment>A transfer&apos;s state in its row</extracomment>
        <translation>Queued…</translation>
    </message>
    <message>
        <source>已暂停</source>
        <extracomment>A transfer&apos;s state in its row</extracomment>
        <translation>Paused</translation>
    </message>
    <message>
        <source>已暂停 · %1/%2</source>
        <extracomment>A paused transfer&apos;s state; %1/%2: bytes done of its size</extracomment>
        <translation>Paused · %1/%2</translation>
    </message>
    <message>
        <source>已完成</source>
        <extracomment>A transfer&apos;s state in its row</extracomment>
        <translation>Completed</translation>
    </message>
    <message>
        <source>失败</source>
        <extracomment>A transfer&apos;s state in its row</extracomment>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已取消</source>
        <extracomment>A transfer&apos;s state in its row</extracomment>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>刚刚</source>
        <extracomment>When a transfer finished: less than a minute ago</extracomment>
        <translation>Just now</translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟前</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 天前</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 小时前</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransportWords</name>
    <message>
        <source>无法连接服务器：连接被拒绝（服务没有运行，或端口不对）</source>
        <translation>the server refused the connection (is the service running, and is the port right?)</translation>
    </message>
    <message>
        <source>服务器中途断开了连接</source>
        <translation>The server closed the connection unexpectedly</translation>
    </message>
    <message>
        <source>找不到服务器（地址无法解析）</source>
        <translation>Server not found (the address can&apos;t be resolved)</translation>
    </message>
    <message>
        <source>连接服务器超时</source>
        <translation>Connecting to the server timed out</translation>
    </message>
    <message>
        <source>连接已中断</source>
        <translation>The connection was interrupted</translation>
    </message>
    <message>
        <source>安全连接（TLS）失败：服务器的证书不受信任或无效</source>
        <translation>Secure connection (TLS) failed: the server&apos;s certificate is untrusted or invalid</translation>
    </message>
    <message>
        <source>网络暂时不可用</source>
        <translation>The network is temporarily unavailable</translation>
    </message>
    <message>
        <source>跳转次数过多（可能是跳转循环）</source>
        <translation>Too many redirects (possibly a redirect loop)</translation>
    </message>
    <message>
        <source>服务器从安全连接跳转到了不安全的地址</source>
        <translation>The server redirected from a secure connection to an insecure address</translation>
    </message>
    <message>
        <source>无法通过网络代理连接服务器</source>
        <translation>Can&apos;t connect to the server through the proxy</translation>
    </message>
    <message>
        <source>网络代理要求登录</source>
        <translation>The proxy requires sign-in</translation>
    </message>
    <message>
        <source>服务器的回答不是有效的 HTTP</source>
        <translation>The server&apos;s response isn&apos;t valid HTTP</translation>
    </message>
    <message>
        <source>网络错误</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>网络连接中断</source>
        <translation>Network connection lost</translation>
    </message>
</context>
<context>
    <name>TrashPage</name>
    <message>
        <source>回收站内容仍占用网盘空间，清空后不可恢复</source>
        <extracomment>follows &quot;N 个条目 · 占用 &lt;size&gt;&quot; on the recycle bin&apos;s info line</extracomment>
        <translation>Items in the Recycle Bin still use storage space; emptying it can&apos;t be undone</translation>
    </message>
    <message>
        <source>回收站</source>
        <extracomment>title of the recycle bin page</extracomment>
        <translation>Recycle Bin</translation>
    </message>
    <message>
        <source>清空</source>
        <extracomment>button in the recycle bin&apos;s header: deletes everything in it for good
----------
button of the question before emptying the recycle bin</extracomment>
        <translation>Empty</translation>
    </message>
    <message>
        <source>回收站条目</source>
        <translation>Recycle Bin items</translation>
    </message>
    <message>
        <source>还原</source>
        <extracomment>menu entry of an item in the recycle bin: puts it back where it was</extracomment>
        <translation>Restore</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <extracomment>menu entry of an item in the recycle bin: deletes it for good
----------
title of the question before deleting an item of the recycle bin for good</extracomment>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>回收站是空的</source>
        <translation>The Recycle Bin is empty</translation>
    </message>
    <message>
        <source>删除的文件和文件夹会先放到这里，可以随时还原</source>
        <translation>Deleted files and folders go here first, and you can restore them at any time</translation>
    </message>
    <message numerus="yes">
        <source>%n 个条目 · 占用 %1</source>
        <extracomment>%n items in the recycle bin, %1 the space they take</extracomment>
        <translation>
            <numerusform>%n item · %1 used</numerusform>
            <numerusform>%n items · %1 used</numerusform>
        </translation>
    </message>
    <message>
        <source>已还原「%1」</source>
        <translation>Restored &quot;%1&quot;</translation>
    </message>
    <message>
        <source>原位置已有「%1」，已还原为「%2」</source>
        <extracomment>%1 is the item&apos;s name, %2 the new name it was restored under</extracomment>
        <translation>&quot;%1&quot; already exists in the original location, so it was restored as &quot;%2&quot;</translation>
    </message>
    <message>
        <source>还原失败：原位置不可用</source>
        <translation>Couldn&apos;t restore: the original location isn&apos;t available</translation>
    </message>
    <message>
        <source>「%1」将被永久删除，无法恢复。确定吗？</source>
        <translation>&quot;%1&quot; will be deleted permanently and can&apos;t be recovered. Are you sure?</translation>
    </message>
    <message>
        <source>永久删除</source>
        <extracomment>button of that question that deletes the item</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Couldn&apos;t delete</translation>
    </message>
    <message>
        <source>清空回收站</source>
        <translation>Empty Recycle Bin</translation>
    </message>
    <message numerus="yes">
        <source>将永久删除 %n 个条目，无法恢复。确定吗？</source>
        <translation>
            <numerusform>%n item will be deleted permanently and can&apos;t be recovered. Are you sure?</numerusform>
            <numerusform>%n items will be deleted permanently and can&apos;t be recovered. Are you sure?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrashRowDelegate</name>
    <message>
        <source>还原</source>
        <extracomment>painted button of a recycle-bin row: put the entry back where it was</extracomment>
        <translation>Restore</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <extracomment>tooltip of a recycle-bin row&apos;s delete button: delete the entry for good</extracomment>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>文件夹</source>
        <extracomment>in a recycle-bin row&apos;s subtitle, where a file shows its size</extracomment>
        <translation>Folder</translation>
    </message>
    <message>
        <source>%1 · %2&#x3000;来自 %3</source>
        <extracomment>a recycle-bin row&apos;s subtitle: %1 size (or folder), %2 when it was deleted, %3 where it was</extracomment>
        <translation>%1 · %2 · from %3</translation>
    </message>
</context>
<context>
    <name>TrashTexts</name>
    <message>
        <source>刚刚删除</source>
        <extracomment>When a recycle-bin entry was deleted: less than a minute ago</extracomment>
        <translation>Deleted just now</translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟前删除</source>
        <translation>
            <numerusform>Deleted %n minute ago</numerusform>
            <numerusform>Deleted %n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 小时前删除</source>
        <translation>
            <numerusform>Deleted %n hour ago</numerusform>
            <numerusform>Deleted %n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 天前删除</source>
        <translation>
            <numerusform>Deleted %n day ago</numerusform>
            <numerusform>Deleted %n days ago</numerusform>
        </translation>
    </message>
    <message>
        <source>%1-%2-%3 删除</source>
        <extracomment>When a recycle-bin entry was deleted; %1: year, %2: month, %3: day (two digits each)</extracomment>
        <translation>Deleted %1-%2-%3</translation>
    </message>
</context>
<context>
    <name>TrayShell</name>
    <message>
        <source>显示主窗口</source>
        <translation>Show main window</translation>
    </message>
    <message>
        <source>全部暂停</source>
        <translation>Pause all</translation>
    </message>
    <message>
        <source>全部继续</source>
        <translation>Resume all</translation>
    </message>
    <message>
        <source>退出</source>
        <extracomment>Tray menu entry: quit the program</extracomment>
        <translation>Exit</translation>
    </message>
    <message>
        <source>最小化到通知区域</source>
        <translation>Minimize to notification area</translation>
    </message>
    <message>
        <source>最小化</source>
        <extracomment>Choice when closing the window during transfers, where the system has no notification area</extracomment>
        <translation>Minimize</translation>
    </message>
    <message numerus="yes">
        <source>Nuvra网盘 · %n 个任务</source>
        <extracomment>Tray icon tooltip: %n is the number of running transfers</extracomment>
        <translation>
            <numerusform>Nuvra网盘 · %n transfer</numerusform>
            <numerusform>Nuvra网盘 · %n transfers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个任务失败</source>
        <translation>
            <numerusform>%n transfer failed</numerusform>
            <numerusform>%n transfers failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件已下载完成</source>
        <translation>
            <numerusform>%n file downloaded</numerusform>
            <numerusform>%n files downloaded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件已上传完成</source>
        <translation>
            <numerusform>%n file uploaded</numerusform>
            <numerusform>%n files uploaded</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UnsupportedFileDialog</name>
    <message>
        <source>可下载到本地后用对应程序打开。</source>
        <translation>You can download it and open it with a suitable app.</translation>
    </message>
    <message>
        <source>关闭</source>
        <extracomment>button</extracomment>
        <translation>Close</translation>
    </message>
    <message>
        <source>下载</source>
        <extracomment>button: download the file</extracomment>
        <translation>Download</translation>
    </message>
    <message>
        <source>该格式暂不支持在线预览（%1，%2）</source>
        <extracomment>%1 is the file type, %2 its size</extracomment>
        <translation>This format can&apos;t be previewed yet (%1, %2)</translation>
    </message>
</context>
<context>
    <name>VideoControls</name>
    <message>
        <source>播放</source>
        <extracomment>tooltip of the video player&apos;s play button</extracomment>
        <translation>Play</translation>
    </message>
    <message>
        <source>后退 10 秒</source>
        <extracomment>tooltip: jump back 10 seconds in the video</extracomment>
        <translation>Back 10 seconds</translation>
    </message>
    <message>
        <source>前进 10 秒</source>
        <extracomment>tooltip: jump ahead 10 seconds in the video</extracomment>
        <translation>Forward 10 seconds</translation>
    </message>
    <message>
        <source>音量</source>
        <extracomment>accessible name of the video player&apos;s volume slider</extracomment>
        <translation>Volume</translation>
    </message>
    <message>
        <source>倍速</source>
        <extracomment>the video player&apos;s playback speed menu (tooltip and accessible name)</extracomment>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>全屏 (F)</source>
        <extracomment>tooltip; F is the key that does it too</extracomment>
        <translation>Full screen (F)</translation>
    </message>
    <message>
        <source>暂停</source>
        <extracomment>tooltip of the video player&apos;s play/pause button: what pressing it does</extracomment>
        <translation>Pause</translation>
    </message>
    <message>
        <source>退出全屏 (Esc)</source>
        <extracomment>tooltip; Esc and F are the keys that do it too</extracomment>
        <translation>Exit full screen (Esc)</translation>
    </message>
</context>
<context>
    <name>VideoErrorView</name>
    <message>
        <source>无法播放该视频</source>
        <translation>Can&apos;t play this video</translation>
    </message>
    <message>
        <source>重新获取播放地址</source>
        <translation>Get a new link</translation>
    </message>
    <message>
        <source>用系统播放器打开</source>
        <translation>Open in system player</translation>
    </message>
    <message>
        <source>若为 MKV / AVI / HEVC 等格式，Windows 需安装解码器（如 K-Lite / MPC-HC）。
MP4(H.264) 一般可直接播放。</source>
        <translation>For formats such as MKV / AVI / HEVC, Windows needs a codec pack (such as K-Lite / MPC-HC).
MP4 (H.264) usually plays as is.</translation>
    </message>
</context>
<context>
    <name>VideoPlayerScreen</name>
    <message>
        <source>播放</source>
        <extracomment>tooltip of the big play button over the video</extracomment>
        <translation>Play</translation>
    </message>
    <message>
        <source>缺少播放地址，且未提供 API 客户端</source>
        <translation>No playback link, and no API client was provided</translation>
    </message>
    <message>
        <source>播放失败，正在重试（%1/%2）…</source>
        <extracomment>%1 is which automatic retry this is, %2 how many there are at most</extracomment>
        <translation>Playback failed, retrying (%1/%2)…</translation>
    </message>
    <message>
        <source>登录状态已失效，请重新登录</source>
        <translation>Your session has expired; please sign in again</translation>
    </message>
    <message>
        <source>无法进入全屏（未找到窗口句柄）</source>
        <translation>Can&apos;t enter full screen (window handle not found)</translation>
    </message>
    <message>
        <source>没有可用的播放地址</source>
        <translation>No playback link available</translation>
    </message>
    <message>
        <source>获取播放地址失败：%1</source>
        <translation>Couldn&apos;t get the playback link: %1</translation>
    </message>
    <message>
        <source>系统未能打开该链接</source>
        <translation>The system couldn&apos;t open this link</translation>
    </message>
    <message>
        <source>打开失败：%1</source>
        <translation>Couldn&apos;t open: %1</translation>
    </message>
</context>
<context>
    <name>VideoStart</name>
    <message>
        <source>正在获取播放地址…</source>
        <translation>Getting the playback link…</translation>
    </message>
    <message>
        <source>获取播放地址失败：%1</source>
        <translation>Couldn&apos;t get the playback link: %1</translation>
    </message>
    <message>
        <source>正在解析视频…</source>
        <extracomment>shown while the player opens the video&apos;s link</extracomment>
        <translation>Opening video…</translation>
    </message>
</context>
<context>
    <name>VideoTexts</name>
    <message>
        <source>连接超时（25 秒）。服务器可能无法直连本机，或该格式需要转码。</source>
        <translation>Connection timed out (25 seconds). The server may not be directly reachable from this computer, or this format needs transcoding.</translation>
    </message>
    <message>
        <source>服务器拒绝访问（403），直链可能已过期。</source>
        <translation>The server denied access (403); the direct link may have expired.</translation>
    </message>
    <message>
        <source>文件不存在（404）。</source>
        <translation>The file doesn&apos;t exist (404).</translation>
    </message>
    <message>
        <source>本机缺少该视频的解码器。</source>
        <translation>This computer is missing a codec for this video.</translation>
    </message>
</context>
<context>
    <name>VideoTopBar</name>
    <message>
        <source>关闭</source>
        <extracomment>the video player&apos;s close button (tooltip and accessible name)</extracomment>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>VirtualLevel</name>
    <message>
        <source>这里是服务器的虚拟目录，不属于任何存储，不能新建文件夹或上传；请先进入一个存储</source>
        <translation>This is a virtual folder on the server that belongs to no storage, so you can&apos;t create folders or upload here. Open a storage first</translation>
    </message>
</context>
<context>
    <name>WebLink</name>
    <message>
        <source>服务器给出的文件链接是本机路径，不会打开它（只打开 http 和 https 地址）</source>
        <translation>The server&apos;s file link is a local path, so it won&apos;t be opened (only http and https addresses are opened)</translation>
    </message>
    <message>
        <source>服务器给出的文件链接不是网址，不会打开它（只打开 http 和 https 地址）</source>
        <translation>The server&apos;s file link isn&apos;t a web address, so it won&apos;t be opened (only http and https addresses are opened)</translation>
    </message>
    <message>
        <source>服务器给出的文件链接是 %1: 链接，不会打开它（只打开 http 和 https 地址）</source>
        <extracomment>%1 is the link&apos;s scheme, such as &quot;file&quot; or &quot;ftp&quot;</extracomment>
        <translation>The server&apos;s file link is a %1: link, so it won&apos;t be opened (only http and https addresses are opened)</translation>
    </message>
</context>
</TS>
