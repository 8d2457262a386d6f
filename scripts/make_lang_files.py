#!/usr/bin/env python3
"""Writes res/Lang/{ENG,CHS,CHT,JAP}.lang from the texts below.

The program reads its language files as UTF-16 LE with a byte-order mark and CR LF line ends,
so they are hard to edit by hand; edit the texts here and run this script instead.
  scripts/make_lang_files.py          write the four files
  scripts/make_lang_files.py --check  exit 1 when a file differs from what would be written
Keys and values are taken exactly as written: no spaces around "=". In section [Message Box]
(one key per string ID) a backslash and an n stand for a line break, as a value cannot hold one.
"""
import pathlib
import sys

TEXTS = {
    "ENG": """\
; Tarvex interface texts: English
[Application]
Title=Tarvex for File
[File Menu]
1000=&File
1001=&Split File...
1002=&Merge Files...
1003=E&xit
[Setting Menu]
1000=&Settings
1001=&Language
1002=Write a &checksum file
1003=&Recovery chips
1004=&None
1005=&1
1006=&2
1007=&4
[Lang Menu]
1000=&English
1001=简体中文(&S)
1002=繁體中文(&T)
1003=日本語(&J)
[Help Menu]
1000=&Help
1001=&About Tarvex...
[Doc Comminute Dialog]
Dialog Title=Split File
File Size Prompt=Chip size:
Chip File Totals Prompt=Chip count:
Group Title Destination=Destination
Group Title Source=Source
Destination Path Prompt=Save into folder:
Source File Prompt=Select the file to split:
Comminute=Split
Close=Close
[Doc Merge Dialog]
Dialog Title=Merge Files
Group Title Destination=Destination
Group Title Source=Source
Source File Prompt=Select the header chip (.DQK):
Destination Path Prompt=Save into folder:
Destination Name=File name:
Chip File Totals Prompt=Chip count:
Merge=Merge
Close=Close
[General Message]
Color Egg in Comminute Dlg=Cut a big file into several smaller chip files.
Color Egg in Merge Dlg=Join all the chip files back into one big file.
[About Dialog]
AD Text=Tarvex cuts a big file into numbered chip files and joins them back into an exact copy.
AD Text1=To split, choose File > Split File; to merge, choose File > Merge Files and pick the .DQK header chip.
AD Text2=Keep all the chips of a set together. Thank you for using Tarvex!
[Message Box]
61204=The source file is less than cmnt size!\\bYou needn't comminute it at all.
61205=The destination files are too many(>100)!
61206=The File Comminuting is Finished!
61207=Please select the source file!
61208=Please select folder for destination file(s)!
61209=Invalid file size!
61210=The File Merging is Finished!
61211=The header chip file is bad!
61213=The File Merging is canceled!
61219=Are you sure to cancel this File Merging?
61220=Open chip file error!
61221=Are you sure to cancel this File Comminuting?
61222=The File Comminuting is canceled!
61223=Open the big source file error!
61230=The path is too long for this system:\\n%s
61231=The copying could not be started: the system has no resources left for it.
61232=The File Comminuting has failed:\\n%s
61233=The File Merging has failed:\\n%s
61234=This is a folder or a device, not a regular file:\\n%s
61235=The chip file does not fit its set, its size is wrong:\\n%s
61236=The last copying has not stopped yet! Please wait a moment and try again.
61237=What was merged so far is kept in:\\n%s
61238=The file names this would make are longer than the destination's file system allows:\\n%s
61243=The chip does not match its checksum in the list beside it, so nothing was replaced:\\n%s\\n%s
61244=The chips joined do not match the checksum of the whole file in the list beside them, so nothing was replaced:\\n%s\\n%s
61240=Please drop one file at a time.
61241=Please drop a file, not a folder.
61242=%s already exists. Replace it?
61340=The copy stopped on an unexpected error.
61341=Not enough memory for the copy buffer.
61342=There are no chips to merge into %s.
61343=%s changed while it was being merged.
61344=%s changed while it was being split.
61345=The chip count and chip size do not fit the size of %s.
61346=%s was replaced while the set was being written.
61347=Not enough memory for the stripes of the recovery chips.
61348=No thread could be started for the recovery chips.
61349=SHA-256 is not available.
61350=The checksums were not finished.
61351=The checksum library failed.
61352=The checksums stopped on an unexpected error.
61353=%s ended before its last byte.
61354=%s is the new, complete file, but its name may not be on the disk yet:\\n%s
61355=No space left on device
61356=Disk quota exceeded
61357=File too large
61358=Input/output error
61359=Permission denied
61360=Operation not permitted
61361=Read-only file system
61362=No such file or directory
61363=Not a directory
61364=Is a directory
61365=File exists
61366=Too many levels of symbolic links
61367=File name too long
61368=Too many open files
61369=Too many open files in system
61370=Device or resource busy
61371=Text file busy
61372=No such device or address
61373=Resource temporarily unavailable
61374=Invalid argument
61375=Bad file descriptor
61376=Cannot allocate memory
61377=The pieces joined do not have the size that %s gives, so nothing was replaced.
61378=The pieces joined do not match the CRC-32 in %s, so nothing was replaced.
61250=An instance of Tarvex for File has been running!
61251=Failed to read lang file!
61300=%s is not a checksum list of this program's, so it is left as it is and nothing is split. Move it away, or split without writing a checksum file.
61301=The chip files are complete, but the checksum list could not be written:\\n%s
61302=The chip files are complete, but the checksums were canceled, so no checksum list was written.
61303=The chip files are complete, but no checksum list was written: %s appeared during the split and is not this program's.
61261=An unexpected error occurred while accessing %1.
61262=%1 was not found.
61263=%1 contains an invalid path.
61264=%1 could not be opened because there are too many open files.
61265=Access to %1 was denied.
61268=%1 could not be created because the directory is full.
61270=A hardware I/O error was reported while accessing %1.
61271=A sharing violation occurred while accessing %1.
61272=A locking violation occurred while accessing %1.
61273=Disk full while accessing %1.
61274=An attempt was made to access %1 past its end.
61275=%1 is not a regular file.
61276=%1 is a symbolic link, which is not followed here.
61277=%1 already exists and is not replaced.
61278=%1 is in use by another run.
61279=%1 would be a longer name than the file system allows.
61280=%s of %s
61281=%s/s
61282=%s left
61283=chip %s of %s
61320=These chips were missing or damaged and were rebuilt from the recovery chips before the join:\\n%s
61321=The damaged originals were kept as:\\n%s
61322=The file was not merged and nothing was written: too few recovery chips are good to rebuild the chips that are missing or damaged.\\nMissing or damaged:\\n%s\\nGood recovery chips: %s of %s
61323=The file was not merged and nothing was written: the recovery chips beside the set do not agree.\\n%s
61324=The chips could not be rebuilt from the recovery chips, so the file was not merged:\\n%s
61325=The chip does not match its digest in the recovery chips, so nothing was replaced:\\n%s
61326=Checking the chips by the recovery chips and rebuilding any that are missing or damaged
61390=%s and %s are recovery chips of different sets.
61391=No valid recovery chip of %s was found.
61392=The check of the recovery chips was stopped.
61393=The recovery chips do not give an invertible code.
61394=Not enough memory for a stripe of the set.
61395=%s changed during the repair.
61396=The repair was stopped.
61397=%s was rebuilt with another SHA-256 than the set gives; nothing was replaced.
61398=Too many chips are missing or damaged for the recovery chips to rebuild.
61399=The rebuild stopped on an unexpected error.
61400=%s changed while its checksum was being made.
""",
    "CHS": """\
; Tarvex 界面文字：简体中文
[Application]
Title=Tarvex 文件分割合并工具
[File Menu]
1000=文件(&F)
1001=分割文件(&S)...
1002=合并文件(&M)...
1003=退出(&X)
[Setting Menu]
1000=设置(&S)
1001=语言(&L)
1002=写入校验和文件(&C)
1003=恢复分块(&R)
1004=无(&N)
1005=&1
1006=&2
1007=&4
[Lang Menu]
1000=&English
1001=简体中文(&S)
1002=繁體中文(&T)
1003=日本語(&J)
[Help Menu]
1000=帮助(&H)
1001=关于 Tarvex(&A)...
[Doc Comminute Dialog]
Dialog Title=分割文件
File Size Prompt=分块大小:
Chip File Totals Prompt=分块数:
Group Title Destination=保存位置
Group Title Source=源文件
Destination Path Prompt=保存到文件夹:
Source File Prompt=选择要分割的文件:
Comminute=分割
Close=关闭
[Doc Merge Dialog]
Dialog Title=合并文件
Group Title Destination=保存位置
Group Title Source=源文件
Source File Prompt=选择索引文件(.DQK):
Destination Path Prompt=保存到文件夹:
Destination Name=文件名:
Chip File Totals Prompt=分块数:
Merge=合并
Close=关闭
[General Message]
Color Egg in Comminute Dlg=把一个大文件分割成若干个小的分块文件。
Color Egg in Merge Dlg=把所有分块文件合并成一个大文件。
[About Dialog]
AD Text=Tarvex 可以把大文件分割成多个分块文件，并能完整地合并还原。
AD Text1=分割请选择“文件 > 分割文件”；合并请选择 .DQK 索引文件。
AD Text2=请把同一组分块文件放在一起保存。感谢您使用 Tarvex！
[Message Box]
61204=源文件小于分块大小，无需分割。
61205=分块文件太多（超过 100 个）！
61206=文件分割完成！
61207=请选择源文件！
61208=请选择保存分块文件的文件夹！
61209=分块大小无效！
61210=文件合并完成！
61211=索引文件已损坏！
61213=文件合并已取消！
61219=确定要取消本次文件合并吗？
61220=打开分块文件出错！
61221=确定要取消本次文件分割吗？
61222=文件分割已取消！
61223=打开源文件出错！
61230=路径太长，本系统无法处理：\\n%s
61231=无法开始复制：系统资源不足。
61232=文件分割失败：\\n%s
61233=文件合并失败：\\n%s
61234=这是文件夹或设备，不是普通文件：\\n%s
61235=分块文件与其所在的分块组不符，大小不对：\\n%s
61236=上一次复制尚未停止！请稍候再试。
61237=已合并的部分保存在：\\n%s
61238=由此生成的文件名超出了目标文件系统允许的长度：\\n%s
61243=该分块与旁边清单中的校验和不符，因此未替换任何文件：\\n%s\\n%s
61244=合并后的分块与旁边清单中整个文件的校验和不符，因此未替换任何文件：\\n%s\\n%s
61240=请一次只拖放一个文件。
61241=请拖放文件，而不是文件夹。
61242=%s 已存在。要替换它吗？
61340=复制因意外错误而停止。
61341=内存不足，无法分配复制缓冲区。
61342=没有可合并到 %s 的分块。
61343=%s 在合并过程中发生了变化。
61344=%s 在分割过程中发生了变化。
61345=分块数和分块大小与 %s 的大小不符。
61346=%s 在写入分块组时被替换了。
61347=内存不足，无法为恢复分块分配条带。
61348=无法为恢复分块启动线程。
61349=SHA-256 不可用。
61350=校验和未能完成。
61351=校验和库出错。
61352=校验和因意外错误而停止。
61353=%s 在最后一个字节之前就结束了。
61354=%s 是完整的新文件，但它的名称可能尚未写入磁盘：\\n%s
61355=设备上没有空间
61356=超出磁盘限额
61357=文件过大
61358=输入/输出错误
61359=权限不够
61360=不允许的操作
61361=只读文件系统
61362=没有那个文件或目录
61363=不是目录
61364=是一个目录
61365=文件已存在
61366=符号链接的层数过多
61367=文件名过长
61368=打开的文件过多
61369=系统中打开的文件过多
61370=设备或资源忙
61371=文本文件忙
61372=没有那个设备或地址
61373=资源暂时不可用
61374=无效的参数
61375=错误的文件描述符
61376=无法分配内存
61377=合并后的分块大小与 %s 中给出的不符，因此未替换任何文件。
61378=合并后的分块与 %s 中的 CRC-32 不符，因此未替换任何文件。
61250=Tarvex 文件分割合并工具已经在运行！
61251=读取语言文件失败！
61300=%s 不是本程序的校验和清单，因此保留原样，不进行分割。请将它移走，或者不写入校验和文件再分割。
61301=分块文件已完整，但无法写入校验和清单：\\n%s
61302=分块文件已完整，但校验和计算已取消，因此未写入校验和清单。
61303=分块文件已完整，但未写入校验和清单：分割期间出现了 %s，它不是本程序的文件。
61261=访问 %1 时发生意外错误。
61262=找不到 %1。
61263=%1 包含无效的路径。
61264=打开的文件太多，无法打开 %1。
61265=拒绝访问 %1。
61268=目录已满，无法创建 %1。
61270=访问 %1 时报告了硬件 I/O 错误。
61271=访问 %1 时发生共享冲突。
61272=访问 %1 时发生锁定冲突。
61273=访问 %1 时磁盘已满。
61274=试图越过 %1 的末尾进行访问。
61275=%1 不是普通文件。
61276=%1 是符号链接，此处不跟随链接。
61277=%1 已存在，不会被替换。
61278=%1 正被另一次运行使用。
61279=%1 的名称将超过文件系统允许的长度。
61280=%s / %s
61281=%s/秒
61282=剩余 %s
61283=分块 %s / %s
61320=以下分块缺失或已损坏，已在合并前根据恢复分块重建：\\n%s
61321=损坏的原文件已保留为：\\n%s
61322=未合并文件，也未写入任何内容：完好的恢复分块太少，无法重建缺失或损坏的分块。\\n缺失或损坏的分块：\\n%s\\n完好的恢复分块：%s 个（共 %s 个）
61323=未合并文件，也未写入任何内容：旁边的恢复分块彼此不一致。\\n%s
61324=无法根据恢复分块重建分块，因此未合并文件：\\n%s
61325=该分块与恢复分块中记录的摘要不符，因此未替换任何文件：\\n%s
61326=正在根据恢复分块检查各分块，并重建缺失或损坏的分块
61390=%s 和 %s 是不同集合的恢复分块。
61391=未找到 %s 的有效恢复分块。
61392=恢复分块的检查已停止。
61393=这些恢复分块无法构成可逆的编码。
61394=内存不足，无法容纳该集合的一个条带。
61395=%s 在修复期间发生了变化。
61396=修复已停止。
61397=%s 重建后的 SHA-256 与集合给出的不同；未替换任何文件。
61398=缺失或损坏的分块太多，恢复分块无法重建。
61399=重建因意外错误而停止。
61400=%s 在计算校验和期间发生了变化。
""",
    "CHT": """\
; Tarvex 介面文字：繁體中文
[Application]
Title=Tarvex 檔案分割合併工具
[File Menu]
1000=檔案(&F)
1001=分割檔案(&S)...
1002=合併檔案(&M)...
1003=結束(&X)
[Setting Menu]
1000=設定(&S)
1001=語言(&L)
1002=寫入檢查碼檔案(&C)
1003=復原分割檔(&R)
1004=無(&N)
1005=&1
1006=&2
1007=&4
[Lang Menu]
1000=&English
1001=简体中文(&S)
1002=繁體中文(&T)
1003=日本語(&J)
[Help Menu]
1000=說明(&H)
1001=關於 Tarvex(&A)...
[Doc Comminute Dialog]
Dialog Title=分割檔案
File Size Prompt=分割大小:
Chip File Totals Prompt=分割檔數:
Group Title Destination=儲存位置
Group Title Source=來源檔案
Destination Path Prompt=儲存至資料夾:
Source File Prompt=選擇要分割的檔案:
Comminute=分割
Close=關閉
[Doc Merge Dialog]
Dialog Title=合併檔案
Group Title Destination=儲存位置
Group Title Source=來源檔案
Source File Prompt=選擇索引檔(.DQK):
Destination Path Prompt=儲存至資料夾:
Destination Name=檔案名稱:
Chip File Totals Prompt=分割檔數:
Merge=合併
Close=關閉
[General Message]
Color Egg in Comminute Dlg=將一個大檔案分割成數個較小的分割檔。
Color Egg in Merge Dlg=將所有分割檔合併成一個大檔案。
[About Dialog]
AD Text=Tarvex 可將大檔案分割成多個分割檔，並能完整地合併還原。
AD Text1=分割請選擇「檔案 > 分割檔案」；合併請選擇 .DQK 索引檔。
AD Text2=請將同一組分割檔放在一起保存。感謝您使用 Tarvex！
[Message Box]
61204=來源檔案小於分割大小，無需分割。
61205=分割檔太多（超過 100 個）！
61206=檔案分割完成！
61207=請選擇來源檔案！
61208=請選擇儲存分割檔的資料夾！
61209=分割大小無效！
61210=檔案合併完成！
61211=索引檔已損毀！
61213=檔案合併已取消！
61219=確定要取消這次檔案合併嗎？
61220=開啟分割檔時發生錯誤！
61221=確定要取消這次檔案分割嗎？
61222=檔案分割已取消！
61223=開啟來源檔案時發生錯誤！
61230=路徑太長，本系統無法處理：\\n%s
61231=無法開始複製：系統資源不足。
61232=檔案分割失敗：\\n%s
61233=檔案合併失敗：\\n%s
61234=這是資料夾或裝置，不是一般檔案：\\n%s
61235=分割檔與所屬的分割組不符，大小不對：\\n%s
61236=上一次複製尚未停止！請稍候再試。
61237=已合併的部分保存在：\\n%s
61238=由此產生的檔名超出目的地檔案系統允許的長度：\\n%s
61243=該分割檔與旁邊清單中的檢查碼不符，因此未取代任何檔案：\\n%s\\n%s
61244=合併後的分割檔與旁邊清單中整個檔案的檢查碼不符，因此未取代任何檔案：\\n%s\\n%s
61240=請一次只拖放一個檔案。
61241=請拖放檔案，而不是資料夾。
61242=%s 已存在。要取代它嗎？
61340=複製因未預期的錯誤而停止。
61341=記憶體不足，無法配置複製緩衝區。
61342=沒有可合併至 %s 的分割檔。
61343=%s 在合併過程中有所變更。
61344=%s 在分割過程中有所變更。
61345=分割檔數與分割大小和 %s 的大小不符。
61346=%s 在寫入分割組時被取代了。
61347=記憶體不足，無法為復原分割檔配置條帶。
61348=無法為復原分割檔啟動執行緒。
61349=SHA-256 無法使用。
61350=檢查碼未能完成。
61351=檢查碼程式庫發生錯誤。
61352=檢查碼因未預期的錯誤而停止。
61353=%s 在最後一個位元組之前就結束了。
61354=%s 是完整的新檔案，但其名稱可能尚未寫入磁碟：\\n%s
61355=裝置上已無空間
61356=超出磁碟配額
61357=檔案過大
61358=輸入/輸出錯誤
61359=權限不足
61360=不允許的操作
61361=唯讀檔案系統
61362=沒有此一檔案或目錄
61363=不是目錄
61364=是一個目錄
61365=檔案已存在
61366=符號連結的層數過多
61367=檔案名稱太長
61368=開啟的檔案過多
61369=系統中開啟的檔案過多
61370=裝置或系統資源忙碌中
61371=文字檔忙碌中
61372=沒有此一裝置或位址
61373=資源暫時無法取得
61374=無效的引數
61375=錯誤的檔案描述符
61376=無法配置記憶體
61377=合併後的分割檔大小與 %s 所列的不符，因此未取代任何檔案。
61378=合併後的分割檔與 %s 中的 CRC-32 不符，因此未取代任何檔案。
61250=Tarvex 檔案分割合併工具已在執行中！
61251=讀取語言檔失敗！
61300=%s 不是本程式的檢查碼清單，因此保持原樣，不進行分割。請將它移走，或者不寫入檢查碼檔案再分割。
61301=分割檔已完整，但無法寫入檢查碼清單：\\n%s
61302=分割檔已完整，但檢查碼計算已取消，因此未寫入檢查碼清單。
61303=分割檔已完整，但未寫入檢查碼清單：分割期間出現了 %s，它不是本程式的檔案。
61261=存取 %1 時發生未預期的錯誤。
61262=找不到 %1。
61263=%1 包含無效的路徑。
61264=開啟的檔案太多，無法開啟 %1。
61265=拒絕存取 %1。
61268=目錄已滿，無法建立 %1。
61270=存取 %1 時回報了硬體 I/O 錯誤。
61271=存取 %1 時發生共用違規。
61272=存取 %1 時發生鎖定違規。
61273=存取 %1 時磁碟已滿。
61274=嘗試越過 %1 的結尾進行存取。
61275=%1 不是一般檔案。
61276=%1 是符號連結，此處不跟隨連結。
61277=%1 已存在，不會被取代。
61278=%1 正被另一次執行使用。
61279=%1 的名稱將超過檔案系統允許的長度。
61280=%s / %s
61281=%s/秒
61282=剩餘 %s
61283=分割檔 %s / %s
61320=以下分割檔遺失或已損毀，已在合併前依據復原分割檔重建：\\n%s
61321=損毀的原始檔案已保留為：\\n%s
61322=未合併檔案，也未寫入任何內容：完好的復原分割檔太少，無法重建遺失或損毀的分割檔。\\n遺失或損毀的分割檔：\\n%s\\n完好的復原分割檔：%s 個（共 %s 個）
61323=未合併檔案，也未寫入任何內容：旁邊的復原分割檔彼此不一致。\\n%s
61324=無法依據復原分割檔重建分割檔，因此未合併檔案：\\n%s
61325=該分割檔與復原分割檔中記錄的雜湊值不符，因此未取代任何檔案：\\n%s
61326=正在依據復原分割檔檢查各分割檔，並重建遺失或損毀的分割檔
61390=%s 和 %s 是不同集合的復原分割檔。
61391=找不到 %s 的有效復原分割檔。
61392=復原分割檔的檢查已停止。
61393=這些復原分割檔無法構成可逆的編碼。
61394=記憶體不足，無法容納該集合的一個條帶。
61395=%s 在修復期間發生了變化。
61396=修復已停止。
61397=%s 重建後的 SHA-256 與集合所給的不同；未取代任何檔案。
61398=遺失或損毀的分割檔太多，復原分割檔無法重建。
61399=重建因未預期的錯誤而停止。
61400=%s 在計算總和檢查碼期間發生了變化。
""",
    "JAP": """\
; Tarvex の表示テキスト：日本語
[Application]
Title=Tarvex ファイル分割・結合ツール
[File Menu]
1000=ファイル(&F)
1001=ファイルの分割(&S)...
1002=ファイルの結合(&M)...
1003=終了(&X)
[Setting Menu]
1000=設定(&S)
1001=言語(&L)
1002=チェックサム ファイルを書き込む(&C)
1003=復元用チップ(&R)
1004=なし(&N)
1005=&1
1006=&2
1007=&4
[Lang Menu]
1000=&English
1001=简体中文(&S)
1002=繁體中文(&T)
1003=日本語(&J)
[Help Menu]
1000=ヘルプ(&H)
1001=バージョン情報(&A)...
[Doc Comminute Dialog]
Dialog Title=ファイルの分割
File Size Prompt=サイズ:
Chip File Totals Prompt=分割数:
Group Title Destination=保存先
Group Title Source=分割元
Destination Path Prompt=保存先フォルダー:
Source File Prompt=分割するファイルを選択:
Comminute=分割
Close=閉じる
[Doc Merge Dialog]
Dialog Title=ファイルの結合
Group Title Destination=保存先
Group Title Source=結合元
Source File Prompt=ヘッダーファイル(.DQK)を選択:
Destination Path Prompt=保存先フォルダー:
Destination Name=ファイル名:
Chip File Totals Prompt=分割数:
Merge=結合
Close=閉じる
[General Message]
Color Egg in Comminute Dlg=大きなファイルを、いくつかの小さな分割ファイルに分けます。
Color Egg in Merge Dlg=分割ファイルをすべてつなげて、1つの大きなファイルに戻します。
[About Dialog]
AD Text=Tarvex は大きなファイルを分割し、元どおりに結合するツールです。
AD Text1=分割は「ファイルの分割」、結合は「ファイルの結合」で行います。
AD Text2=分割ファイルはまとめて保管してください。ご利用ありがとうございます。
[Message Box]
61204=元のファイルが分割サイズより小さいため、分割する必要はありません。
61205=分割ファイルが多すぎます（100 個を超えます）。
61206=ファイルの分割が完了しました。
61207=元のファイルを選択してください。
61208=保存先のフォルダーを選択してください。
61209=サイズが正しくありません。
61210=ファイルの結合が完了しました。
61211=ヘッダーファイルが壊れています。
61213=ファイルの結合を取り消しました。
61219=ファイルの結合を取り消しますか？
61220=分割ファイルを開けませんでした。
61221=ファイルの分割を取り消しますか？
61222=ファイルの分割を取り消しました。
61223=元のファイルを開けませんでした。
61230=パスが長すぎて、このシステムでは扱えません：\\n%s
61231=コピーを開始できませんでした。システムのリソースが足りません。
61232=ファイルの分割に失敗しました：\\n%s
61233=ファイルの結合に失敗しました：\\n%s
61234=これはフォルダーまたはデバイスで、通常のファイルではありません：\\n%s
61235=分割ファイルのサイズがセットと合いません：\\n%s
61236=前回のコピーがまだ止まっていません。しばらくしてからもう一度お試しください。
61237=結合済みの部分は次の場所に残っています：\\n%s
61238=作成されるファイル名が保存先のファイル システムの上限を超えます：\\n%s
61243=チップが隣のリストのチェックサムと一致しないため、何も置き換えていません：\\n%s\\n%s
61244=結合したチップがリストにあるファイル全体のチェックサムと一致しないため、何も置き換えていません：\\n%s\\n%s
61240=ファイルは 1 つずつドロップしてください。
61241=フォルダーではなく、ファイルをドロップしてください。
61242=%s は既に存在します。置き換えますか？
61340=予期しないエラーのためコピーが止まりました。
61341=コピー用のバッファーに使うメモリが足りません。
61342=%s に結合するチップがありません。
61343=%s が結合の途中で変更されました。
61344=%s が分割の途中で変更されました。
61345=チップ数とチップのサイズが %s のサイズに合いません。
61346=セットの書き込み中に %s が置き換えられました。
61347=復元用チップのストライプに使うメモリが足りません。
61348=復元用チップのスレッドを開始できませんでした。
61349=SHA-256 を使用できません。
61350=チェックサムの計算が終わりませんでした。
61351=チェックサムのライブラリでエラーが発生しました。
61352=予期しないエラーのためチェックサムの計算が止まりました。
61353=%s が最後のバイトの前で終わっています。
61354=%s は完成した新しいファイルですが、その名前はまだディスクに書き込まれていない可能性があります：\\n%s
61355=デバイスに空き領域がありません
61356=ディスク使用量制限を超過しました
61357=ファイルが大きすぎます
61358=入力/出力エラーです
61359=許可がありません
61360=操作は許可されていません
61361=読み込み専用ファイルシステムです
61362=そのようなファイルやディレクトリはありません
61363=ディレクトリではありません
61364=ディレクトリです
61365=ファイルが存在します
61366=シンボリックリンクの階層が多すぎます
61367=ファイル名が長すぎます
61368=開いているファイルが多すぎます
61369=システム全体で開いているファイルが多すぎます
61370=デバイスもしくはリソースがビジー状態です
61371=テキストファイルが使用中です
61372=そのようなデバイスやアドレスはありません
61373=リソースが一時的に利用できません
61374=無効な引数です
61375=不正なファイル記述子です
61376=メモリを確保できません
61377=結合したピースのサイズが %s に記載のサイズと一致しないため、何も置き換えていません。
61378=結合したピースが %s の CRC-32 と一致しないため、何も置き換えていません。
61250=Tarvex ファイル分割・結合ツールは既に実行中です。
61251=言語ファイルを読み込めませんでした。
61300=%s はこのプログラムのチェックサム リストではないため、そのまま残し、分割は行いません。移動するか、チェックサム ファイルを書き込まずに分割してください。
61301=チップ ファイルはすべて揃っていますが、チェックサム リストを書き込めませんでした：\\n%s
61302=チップ ファイルはすべて揃っていますが、チェックサムの計算を取り消したため、チェックサム リストは書き込んでいません。
61303=チップ ファイルはすべて揃っていますが、チェックサム リストは書き込んでいません：分割中に %s が現れ、このプログラムのものではありません。
61261=%1 へのアクセス中に予期しないエラーが発生しました。
61262=%1 が見つかりません。
61263=%1 のパスが正しくありません。
61264=開いているファイルが多すぎるため、%1 を開けませんでした。
61265=%1 へのアクセスが拒否されました。
61268=ディレクトリがいっぱいのため、%1 を作成できませんでした。
61270=%1 へのアクセス中にハードウェアの I/O エラーが報告されました。
61271=%1 へのアクセス中に共有違反が発生しました。
61272=%1 へのアクセス中にロック違反が発生しました。
61273=%1 へのアクセス中にディスクがいっぱいになりました。
61274=%1 の終わりを越えてアクセスしようとしました。
61275=%1 は通常のファイルではありません。
61276=%1 はシンボリックリンクのため、ここではたどりません。
61277=%1 は既に存在するため、置き換えません。
61278=%1 は別の実行で使用中です。
61279=%1 はファイルシステムで使える長さを超える名前になります。
61280=%s / %s
61281=%s/秒
61282=残り %s
61283=チップ %s / %s
61320=次のチップは見つからないか壊れていたため、結合の前にリカバリチップから作り直しました：\\n%s
61321=壊れていた元のファイルは次の名前で残しています：\\n%s
61322=ファイルは結合せず、何も書き込んでいません：正常なリカバリチップが少なすぎて、見つからないチップや壊れたチップを作り直せません。\\n見つからないか壊れているチップ：\\n%s\\n正常なリカバリチップ：%s 個（全 %s 個）
61323=ファイルは結合せず、何も書き込んでいません：隣にあるリカバリチップどうしが一致しません。\\n%s
61324=リカバリチップからチップを作り直せなかったため、ファイルは結合していません：\\n%s
61325=チップがリカバリチップに記録されたハッシュ値と一致しないため、何も置き換えていません：\\n%s
61326=リカバリチップでチップを確認し、見つからないチップや壊れたチップを作り直しています
61390=%s と %s は別のセットのリカバリチップです。
61391=%s の有効なリカバリチップが見つかりませんでした。
61392=リカバリチップの確認を中止しました。
61393=これらのリカバリチップでは逆算できる符号になりません。
61394=セットのストライプに必要なメモリが足りません。
61395=%s が修復中に変更されました。
61396=修復を中止しました。
61397=%s を作り直した結果の SHA-256 がセットの示す値と違います。何も置き換えていません。
61398=見つからないチップや壊れたチップが多すぎて、リカバリチップでは作り直せません。
61399=予期しないエラーで作り直しが止まりました。
61400=%s はチェックサムの計算中に変更されました。
""",
}


def encode(text):
    """BOM, then the lines in UTF-16 LE, each ended by CR LF."""
    lines = text.splitlines()
    return "\ufeff".encode("utf-16-le") + "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def main():
    check = "--check" in sys.argv[1:]
    out_dir = pathlib.Path(__file__).resolve().parent.parent / "res" / "Lang"
    stale = []
    for code, text in TEXTS.items():
        path = out_dir / f"{code}.lang"
        data = encode(text)
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            path.write_bytes(data)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
