#pragma once
// The cheque window TF_Recebimento_Titulo_Cheque_Detalhe ("Detalhe Recebimento Cheque"): one cheque of
// a receipt by cheque (the settlement window's Q_Cheque_Pre), typed by hand or read from a CMC-7
// reader. The reader is a serial device (the station's KOLVA_PCP.PARAMETRO_BALANCA row, reader type
// "S") that sends the cheque's magnetic line between STX "<" and ":" ETX, or keyboard input typed
// into "Código Barra" (reader type "L"). The 30 digits of the line are kept in CODIGO_BARRA; the
// bank, agency, cheque number and account are taken from it.
//
// Saving writes the cheque into the receipt's transaction; the receipt by cheque commits it with
// the receipt rows, or takes it back.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/serial/comport.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

// The parts of a cheque's CMC-7 line: positions 1-3 bank, 4-7 agency, 12-17 cheque number and
// 24-29 account (the last six digits of the account field), after the reader's separators
// ! : < > ? Ç ç are removed. Check digits are not verified.
struct TLinhaCMC7 {
  QString linha;     // the whole line without separators
  QString banco, agencia, cheque, conta;
};
// False unless the line, without the separators, is a cheque's 30 digits.
bool DecompoeCMC7(const QString& texto, TLinhaCMC7& partes);

class TF_Recebimento_Titulo_Cheque_Detalhe : public TF_DetailGrid2 {
 public:
  explicit TF_Recebimento_Titulo_Cheque_Detalhe(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo_Cheque_Detalhe() override;

  bool mostra_valor = false;   // a new cheque takes the titles' net total
  QString Tipo_Leitor;         // the station's reader type

  ui::TDBEdit* DBEdit_Banco = nullptr;        // CODIGO_BANCO
  ui::TSpeedButton* b_banco = nullptr;
  ui::TDBText* DBText_Banco = nullptr;        // BANCO
  ui::TDBEdit* DBEdit_Agencia = nullptr;      // CODIGO_AGENCIA
  ui::TDBEdit* DBEdit_Conta = nullptr;        // NUMERO_CONTA
  ui::TDBEdit* DBEdit_Cheque = nullptr;       // NUMERO_CHEQUE
  ui::TDBEdit* DBEdit_Valor = nullptr;        // VALOR
  ui::TDBEdit* DBEdit_Portador = nullptr;     // PORTADOR
  ui::TDBEdit* DBEdit_Especie = nullptr;      // CODIGO_ESPECIE
  ui::TSpeedButton* B_Especie = nullptr;
  ui::TDBText* DBText_Especie = nullptr;      // DESCRICAO_ESPECIE
  ui::TDBDateEdit* DBEdit_VencimentoOriginal = nullptr;
  ui::TDBDateEdit* DBEdit_Vencimento = nullptr;
  ui::TDBEdit* DBEdit_CodigoBarra = nullptr;  // CODIGO_BARRA
  ui::TSpeedButton* B_CodigoBarra = nullptr;
  ui::TDBText* DBText_Cliente = nullptr;      // CODIGO_CLIENTE
  ui::TLabel* Label_Cliente = nullptr;        // the client's name
  ui::TLabel* Label_Empenho = nullptr;        // "Empenho" or "Conta Contábil"
  ui::TDBText* DBText_Empenho = nullptr;      // CODIGO_EMPENHO
  ui::TDBText* DBText_DescricaoEmpenho = nullptr;   // EMPENHO
  ui::TSpeedButton* B_Porta = nullptr;        // "Configurar"
  serial::TComLed* ComLed1 = nullptr;
  serial::TComPort* ComPort1 = nullptr;
  serial::TComDataPacket* ComDataPacket1 = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void Grava() override;
  void B_GravaClick(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void ConfiguraLeitor();
  void B_PortaClick(ui::TObject* Sender);
  void B_CodigoBarraClick(ui::TObject* Sender);
  void ComDataPacket1Packet(QObject* Sender, const QString& texto);
  void CodigoBarraExit(ui::TObject* Sender);
  void BancoExit(ui::TObject* Sender);
  void EspecieExit(ui::TObject* Sender);
  void VencimentoOriginalExit(ui::TObject* Sender);
  void VencimentoExit(ui::TObject* Sender);
  void b_bancoClick(ui::TObject* Sender);
  void B_EspecieClick(ui::TObject* Sender);

  int UtilizaLeitorCheque() const { return utiliza_leitor_cheque; }

 private:
  // The line of a cheque into its fields; a line that cannot be parsed shows the reading error.
  void LeLinha(const QString& texto);
  bool Inserindo() const;
  int utiliza_leitor_cheque = 0;
  bool saindo_codigo_barra = false;
};

extern TF_Recebimento_Titulo_Cheque_Detalhe* F_Recebimento_Titulo_Cheque_Detalhe;
