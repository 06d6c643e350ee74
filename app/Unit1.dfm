object Form1: TForm1
  Left = 192
  Top = 107
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'ホロネ(V11.5.22)'
  ClientHeight = 315
  ClientWidth = 164
  Color = 49087
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  FormStyle = fsStayOnTop
  // The 16 x 16, 16-colour icon as an .ico file; app/make_icon.py draws it and prints this block.
  Icon.Data = {
    0000010001001010100001000400280100001600000028000000100000002000
    00000100040000000000C0000000000000000000000010000000000000000000
    0000000080000080000000808000800000008000800080800000C0C0C0008080
    80000000FF0000FF000000FFFF00FF000000FF00FF00FFFF0000FFFFFF000000
    000000C00000000000000CCC00000000000000C000000C4000000000000004C7
    00000000000000EE70000000000000FEE70000000000000FEE70000000000000
    FEE70080000000000FEE78000000000000788011100000000000099991000000
    0000099999100000000009F9991000000000009991000000000000000000FFDF
    0000FF8F00009FDF00000FFF000007FF000083FF000081FF0000C0CF0000E04F
    0000F0170000F8030000FC010000FF000000FF000000FF810000FFC30000}
  Position = poDesktopCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object Bevel1: TBevel
    Left = 71
    Top = 6
    Width = 86
    Height = 47
    Shape = bsFrame
    Style = bsLowered
  end
  object Label2: TLabel
    Left = 125
    Top = 24
    Width = 24
    Height = 12
    Caption = '0000'
  end
  object Label3: TLabel
    Left = 125
    Top = 38
    Width = 24
    Height = 12
    Caption = '0000'
  end
  object Label5: TLabel
    Left = 86
    Top = 25
    Width = 38
    Height = 12
    Caption = 'Pos.X ：'
  end
  object Label6: TLabel
    Left = 86
    Top = 38
    Width = 38
    Height = 12
    Caption = 'Pos.Y ：'
  end
  object Label7: TLabel
    Left = 8
    Top = 61
    Width = 8
    Height = 12
    Caption = 'R'
  end
  object Label9: TLabel
    Left = 59
    Top = 61
    Width = 8
    Height = 12
    Caption = 'G'
  end
  object Label10: TLabel
    Left = 111
    Top = 61
    Width = 8
    Height = 12
    Caption = 'B'
  end
  object Label11: TLabel
    Left = 7
    Top = 109
    Width = 54
    Height = 12
    Caption = '$BGR形式'
  end
  object Label12: TLabel
    Left = 7
    Top = 133
    Width = 54
    Height = 12
    Caption = 'HTML形式'
  end
  object Label1: TLabel
    Left = 7
    Top = 85
    Width = 36
    Height = 12
    Caption = '10進数'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'ＭＳ ゴシック'
    Font.Style = []
  end
  object Label4: TLabel
    Left = 78
    Top = 11
    Width = 74
    Height = 12
    Caption = 'MousePosition'
  end
  object Label8: TLabel
    Left = 8
    Top = 10
    Width = 56
    Height = 12
    Caption = '取得カラー'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
  end
  object Label13: TLabel
    Left = 24
    Top = 175
    Width = 36
    Height = 12
    Caption = '10進数'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'ＭＳ ゴシック'
    Font.Style = []
  end
  object Label14: TLabel
    Left = 131
    Top = 175
    Width = 24
    Height = 12
    Caption = 'BGR'
  end
  object Label15: TLabel
    Left = 81
    Top = 175
    Width = 30
    Height = 12
    Caption = 'HTML'
  end
  object Label16: TLabel
    Left = 7
    Top = 156
    Width = 57
    Height = 12
    Caption = 'ColorMemo'
  end
  object Label17: TLabel
    Left = 7
    Top = 286
    Width = 141
    Height = 12
    Caption = '※ Ctrl キーで、一覧に追加'
  end
  object Label18: TLabel
    Left = 7
    Top = 300
    Width = 143
    Height = 12
    Caption = '※ ↑↓←→で、位置微調整'
  end
  object Label19: TLabel
    Left = 131
    Top = 156
    Width = 24
    Height = 12
    Caption = 'RGB'
  end
  object Panel2: TPanel
    Left = 6
    Top = 25
    Width = 61
    Height = 28
    BevelOuter = bvNone
    Color = clBlack
    TabOrder = 11
  end
  object Panel1: TPanel
    Left = 7
    Top = 26
    Width = 59
    Height = 26
    TabOrder = 0
    TabStop = True
  end
  object Edit1: TEdit
    Left = 70
    Top = 80
    Width = 87
    Height = 21
    AutoSize = False
    Color = 14671839
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -15
    Font.Name = 'ＭＳ 明朝'
    Font.Style = [fsBold]
    ReadOnly = True
    TabOrder = 1
    TabStop = False
    Text = 'Edit1'
  end
  object Edit2: TEdit
    Left = 19
    Top = 57
    Width = 35
    Height = 20
    AutoSize = False
    Color = 14671839
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ReadOnly = True
    TabOrder = 4
    TabStop = False
    Text = 'Edit2'
  end
  object Edit3: TEdit
    Left = 70
    Top = 57
    Width = 35
    Height = 20
    AutoSize = False
    Color = 14671839
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ReadOnly = True
    TabOrder = 5
    TabStop = False
    Text = 'Edit3'
  end
  object Edit5: TEdit
    Left = 70
    Top = 104
    Width = 87
    Height = 21
    AutoSize = False
    Color = 14671839
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -15
    Font.Name = 'ＭＳ 明朝'
    Font.Style = [fsBold]
    ReadOnly = True
    TabOrder = 2
    TabStop = False
    Text = 'Edit5'
  end
  object Edit4: TEdit
    Left = 122
    Top = 57
    Width = 35
    Height = 20
    AutoSize = False
    Color = 14671839
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ReadOnly = True
    TabOrder = 6
    TabStop = False
    Text = 'Edit4'
  end
  object Edit6: TEdit
    Left = 70
    Top = 128
    Width = 87
    Height = 21
    AutoSize = False
    Color = 14671839
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -15
    Font.Name = 'ＭＳ 明朝'
    Font.Style = [fsBold]
    ReadOnly = True
    TabOrder = 3
    TabStop = False
    Text = 'Edit6'
  end
  object RadioButton1: TRadioButton
    Left = 8
    Top = 174
    Width = 15
    Height = 13
    TabOrder = 7
  end
  object RadioButton2: TRadioButton
    Left = 115
    Top = 174
    Width = 15
    Height = 13
    TabOrder = 8
  end
  object RadioButton3: TRadioButton
    Left = 65
    Top = 174
    Width = 15
    Height = 13
    Checked = True
    TabStop = True
    TabOrder = 9
  end
  object Memo1: TMemo
    Left = 6
    Top = 191
    Width = 150
    Height = 90
    Color = 14671839
    ScrollBars = ssVertical
    TabOrder = 10
    WordWrap = False
  end
  object Button1: TButton
    Left = 70
    Top = 154
    Width = 41
    Height = 17
    Caption = 'Clear'
    TabOrder = 12
    TabStop = False
    OnClick = Button1Click
  end
  object RadioButton4: TRadioButton
    Left = 115
    Top = 155
    Width = 15
    Height = 13
    TabOrder = 13
  end
  object Timer1: TTimer
    Interval = 50
    OnTimer = Timer1Timer
    Left = 8
    Top = 216
  end
  object Timer2: TTimer
    Enabled = False
    Interval = 100
    OnTimer = Timer2Timer
    Left = 40
    Top = 216
  end
end
