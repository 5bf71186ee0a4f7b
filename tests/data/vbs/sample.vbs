' Проверка списка файлов
Option Explicit
Dim fso, folder, file, total
Set fso = CreateObject("Scripting.FileSystemObject")
Set folder = fso.GetFolder("C:\Temp")
total = 0
For Each file In folder.Files
  If LCase(fso.GetExtensionName(file.Name)) = "txt" Then
    total = total + file.Size
  ElseIf file.Size = 0 Then
    REM пустой файл
  End If
Next
MsgBox "Всего байт: " & total, vbInformation, "Итог"

Function Half(n)
  Half = n / 2
End Function

Sub Report
  WScript.Echo Half(total)
End Sub
