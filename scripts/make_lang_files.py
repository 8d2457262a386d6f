#!/usr/bin/env python3
"""Writes res/Lang/{ENG,CHS,CHT,JAP}.lang from the texts below.

The program reads its language files as UTF-16 LE with a byte-order mark and CR LF line ends,
so they are hard to edit by hand; edit the texts here and run this script instead.
  scripts/make_lang_files.py          write the four files
  scripts/make_lang_files.py --check  exit 1 when a file differs from what would be written
Keys and values are taken exactly as written: no spaces around "=".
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
