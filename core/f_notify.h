#pragma once
// The notification composer. E-mail is not sent from here: each notification becomes a row of
// KOLVA.NOTIFICACAO (with its attachments in KOLVA.NOTIFICACAO_ANEXO) that the server's mailer sends.
//
// Shown to the user (the caller fills the entities and their tags):
//
//   TListaEntidades entidades;
//   auto e = std::make_shared<TEntidade>();
//   e->idEntidade = 5;
//   e->adicionarTag("<NOME_CLIENTE>", nome);
//   entidades.push_back({"5", e});
//   F_Notify = ui::Create<TF_Notify>(this);
//   F_Notify->gerenciarNotificacoes(1, "KOLVA_FIN.TITULO_RECEBER", entidades, empresa, true);
//   F_Notify->adicionarAnexo(anexo, 0);
//   F_Notify->ShowModal();
//   ui::FreeAndNil(F_Notify);
//
// Or without the window: build TNotificacoes objects and call notificar(lista).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/listview.h"

class TTag {
 public:
  TTag() = default;
  TTag(QString variavel_, QString valor_) : variavel(std::move(variavel_)), valor(std::move(valor_)) {}
  QString variavel;   // the placeholder as written in the message, e.g. "<LISTA_ANEXO>"
  QString valor;      // its replacement
};

class TAnexo {
 public:
  QString nomeArquivo;
  QString caminhoArquivo;
  QString tamanhoArquivo;   // the formatted size
  double idEntidade = 0;    // 0: for every recipient; otherwise only for that entity
};

// A recipient entity with the tags of its message, in the order added (names are the placeholders).
class TEntidade {
 public:
  rtl::Variant idEntidade;
  std::vector<TTag> ListaTags;
  void adicionarTag(const TTag& tag);
  void adicionarTag(const QString& variavel, const QString& valor);
  // The tag of that placeholder (without regard to letter case); nullptr when none.
  TTag* Tag(const QString& variavel);
};

// The caller's entities: entity ids as texts with their objects.
using TListaEntidades = std::vector<std::pair<QString, std::shared_ptr<TEntidade>>>;

// One notification to queue.
class TNotificacoes {
 public:
  TNotificacoes();
  rtl::Variant chave;          // the recipient entity's id
  rtl::Variant tabela;         // the source table's name
  rtl::Variant remetente;      // sender address
  rtl::Variant destinatario;   // recipient addresses separated by ";"
  rtl::Variant assunto;
  rtl::Variant mensagem;
  rtl::Variant nome;           // the recipient's name
  rtl::Variant codigoEmpresa;
  rtl::Variant idProcesso;
  std::vector<TAnexo> ListaAnexos;       // names are the attachments' file names
  std::shared_ptr<TEntidade> Entidade;   // never null
};

using TListaNotificacoes = std::vector<std::unique_ptr<TNotificacoes>>;

// The address check: at least 8 characters, exactly one "@", at least one ".", neither "." nor "@" first
// or last, no "." next to the "@", none of the characters an address may not hold and no control
// character.
bool validarEmail(const QString& email);

// The file's size in bytes (64-bit); -1 when it does not exist.
int64_t TamanhoArquivoBytes(const QString& arquivo);
// A byte count as the composer shows it: "2 Kb", "1024 bytes", "1,5 Mb", "3 Gb".
QString TamanhoFormatado(int64_t bytes);
// The size text of a file.
QString getTamanhoArquivoFormatado(const QString& Caminho);
// Every tag of the list replaced by its value, in list order, every occurrence, without regard to
// letter case.
QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal);

class TF_Notify : public TF_Single_Form5 {
 public:
  explicit TF_Notify(ui::TComponent* AOwner);
  ~TF_Notify() override;

  ui::TSpeedButton* btnEnviar = nullptr;            // "&Enviar"
  ui::TLabel* lblRemetente = nullptr;               // "Remetente"
  ui::TDBLookupComboBox* cmbRemetente = nullptr;
  ui::TLabel* lblAssunto = nullptr;                 // "Assunto"
  ui::TEdit* edtAssunto = nullptr;
  ui::TSpeedButton* btnLocalizarAssunto = nullptr;
  ui::TLabel* lblMensagem = nullptr;                // "Mensagem"
  ui::TMemo* meMensagens = nullptr;
  ui::TGroupBox* gbDestinatarios = nullptr;         // "Destinatários"
  ui::TDBGrid* grdDestinatario = nullptr;
  ui::TSpeedButton* btnEmailDestinatario = nullptr;
  ui::TSpeedButton* btnSelecionarTodos = nullptr;   // "Selecionar Todos"
  ui::TSpeedButton* btnDesmarcarTodos = nullptr;    // "Desmarcar Todos"
  ui::TSpeedButton* btnInverterSelecao = nullptr;   // "Inverter Seleção"
  ui::TPanel* pnlAnexo = nullptr;                   // "Anexo"
  ui::TSpeedButton* btnAnexarArquivo = nullptr;     // "Anexar Arquivo"
  ui::TSpeedButton* btnRemoverAnexo = nullptr;      // "Remover Anexo"
  ui::TListView* lvAnexos = nullptr;                // "Arquivo", "Tamanho"
  ui::TOpenDialog OpenDialog1;

  db::TQuery qryDestinatario;       // the recipients: in memory only, never written
  db::TQuery qryRemetente;
  db::TQuery qryEntidade;
  db::TQuery qryInserirNotificacoes;
  db::TQuery qryInserirAnexoNotificacao;
  db::TQuery qryLocalizaEmailEntidade;
  db::TQuery qryInserirEmailEntidade;
  db::TDataSource* dsDestinatario = nullptr;
  db::TDataSource* dsRemetente = nullptr;

  // The notification being built.
  TNotificacoes* notificacoes = nullptr;

  // Prepares the composer for a process, a source table, the recipients and a company; the caller then
  // shows it.
  void gerenciarNotificacoes(int idTipoProcesso, const QString& tabela, const TListaEntidades& ListaEntidade,
                             double vCodigoEmpresa, bool vExibiListaAnexos);
  // Adds a copy of the attachment for the entity (0: everyone); false with a warning when a file of
  // that name is already attached.
  bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
  void removerAnexo(const QString& arquivo);
  // Queues the notifications: true only when every one of them was queued with its attachments. Each
  // notification goes in one transaction with its attachments; a failure shows its message and the
  // next one is tried.
  bool notificar(const TListaNotificacoes& pListaNotificacoes);
  // Run when a notification failed inside the caller's transaction, after it was taken back and
  // before its message shows: the caller ends there what it holds (commits the work before it), so
  // that no other desk waits while the message waits for the clerk.
  std::function<void()> AntesDaMensagemDeErro;
  bool validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes);
  void alimentarGridDestinatario(const TListaEntidades& ListaEntidade);
  void alimentarListaNotificacoes();
  // Records the recipient addresses that the entities do not have yet; errors are ignored.
  void gravarNovosEmails(const TListaNotificacoes& pListaNotificacoes);

  const std::vector<TAnexo>& Anexos() const { return listaAnexos; }
  const TListaNotificacoes& Notificacoes() const { return listaNotificacoes; }

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  virtual void btnEnviarClick(ui::TObject* Sender);
  virtual void btnEmailDestinatarioClick(ui::TObject* Sender);
  virtual void btnLocalizarAssuntoClick(ui::TObject* Sender);
  virtual void btnSelecionarTodosClick(ui::TObject* Sender);
  virtual void btnDesmarcarTodosClick(ui::TObject* Sender);
  virtual void btnInverterSelecaoClick(ui::TObject* Sender);
  virtual void btnAnexarArquivoClick(ui::TObject* Sender);
  virtual void btnRemoverAnexoClick(ui::TObject* Sender);
  virtual void lvAnexosDblClick(ui::TObject* Sender);

 private:
  // The e-mail type of the process: "FI" (1), "CP" (2), else empty.
  QString tipoEmailProcesso() const;
  void marca(int valor);   // 1 check, 0 clear, -1 invert
  void listaAnexo(const TAnexo& a);

  double idProcesso = 0;
  double codigoEmpresa = 0;
  QString vTabela;
  TListaNotificacoes listaNotificacoes;
  std::vector<TAnexo> listaAnexos;
  TListaEntidades ListaEntidades;
  bool pesquisaPropria_ = false;
};

extern TF_Notify* F_Notify;
