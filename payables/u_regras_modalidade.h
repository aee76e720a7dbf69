#pragma once
// The field rules of the payment modality window as plain data and functions, apart from the widgets:
// from the row's paying bank, layout and payment form, which sub-tab of the bank tab is shown and
// active, which panels are visible, which fields and choice items are enabled, which captions are
// set and which defaults and clearings are written into the row.
//
// The rules work on an EstadoModalidade: a copy of the row's columns, of the title's columns they
// read, and of the window's control states they set or test (by control name). The window fills it,
// runs ConfiguraFormaLancamento (or a chooser), writes the changed columns back into the row and puts
// the control states on its controls; what the rules cannot do by themselves (rebuild the bar-code
// field grid, run an exit handler, a lookup) is left as an action in order.
//
//   EstadoModalidade e;
//   e.banco = 41; e.novo = e.editando = true;
//   e.linha["MODALIDADE_PAGAMENTO"] = "03";
//   regras::ConfiguraFormaLancamento(e);
//   e.Coluna("CODIGO_COMPENSACAO") == "700";  e.Ativa("pgcBanrisulTipoDocumentos") == "tabBanrisulContaCorrente"
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/rtl/variant.h"

struct EstadoModalidade {
  // The window.
  int banco = 0;              // CODIGO_BANCO_MODALIDADE (0 when empty)
  QString leiaute;            // leiaute_pagfor
  bool novo = false;          // the row is being inserted
  bool editando = false;      // the row is being edited or inserted
  QString vModalidade;        // the payment form the clearing rule of the four banks handled last
  QString textoCombo;         // the text the bank tab's payment-form chooser shows

  // The row and the title (missing columns read as Null).
  std::map<QString, rtl::Variant> linha;
  std::map<QString, rtl::Variant> titulo;
  std::vector<QString> escritas;   // columns written, in order (a column once)

  // Control states set by the rules (a control not named keeps its own).
  std::map<QString, bool> visivel, habilitado, editavel;
  std::map<QString, QString> legenda, ativa;   // caption; page control -> active page
  std::map<QString, int> tamanho, indice;      // maximum length; chosen item of a group
  std::map<QString, std::map<int, bool>> itens;  // group -> item -> enabled
  std::map<QString, QString> texto;            // text put into an unbound control
  // The states the window had before, read where the rules test a control (a panel not given is
  // visible, a group's item index not given is 0, an enabled state not given is true).
  std::map<QString, bool> visivelAntes, habilitadoAntes;
  std::map<QString, int> indiceAntes;

  // What the rules ask the window to do, in order: "MontaCamposBoleto", "FechaGrid",
  // "LayoutTributo:<B|L>", "Sai:<control>" (run that control's exit handler), "Foco:<control>",
  // "Mensagem:<text>" (information), "Aviso:<text>" (warning).
  std::vector<QString> acoes;

  // Lookups the rules need: a column of the title's supplier register, the local company's payer data.
  std::function<rtl::Variant(const QString& coluna)> fornecedor;
  struct Empresa {
    QString cgc, razao_social, tipo_pessoa;
  };
  std::function<std::optional<Empresa>()> empresaLocal;
  // The supplier's default bank (the Santander chooser) and a bank's name.
  std::function<rtl::Variant()> bancoPadraoFornecedor;
  std::function<QString(const rtl::Variant& banco)> nomeBanco;

  // Row access.
  rtl::Variant Coluna(const QString& c) const;
  QString S(const QString& c) const { return Coluna(c).toString(); }
  double N(const QString& c) const;
  bool Vazio(const QString& c) const;          // Null or blank text
  void Grava(const QString& c, const rtl::Variant& v);
  void Limpa(const QString& c) { Grava(c, rtl::Variant()); }
  void Limpa(std::initializer_list<const char*> cs);
  void Esvazia(const QString& c) { Grava(c, QString()); }   // the empty text
  void GravaSeVazio(const QString& c, const rtl::Variant& v) {
    if (Vazio(c)) Grava(c, v);
  }
  QString Forma() const { return S(QStringLiteral("MODALIDADE_PAGAMENTO")); }

  // Control access.
  void Mostra(const QString& n, bool v) { visivel[n] = v; }
  void Habilita(const QString& n, bool h) { habilitado[n] = h; }
  void Editavel(const QString& n, bool h) { editavel[n] = h; }
  bool Visivel(const QString& n) const;
  bool Habilitado(const QString& n) const;
  int Indice(const QString& n) const;
  QString Ativa(const QString& pc) const {
    auto it = ativa.find(pc);
    return it == ativa.end() ? QString() : it->second;
  }
  bool Acao(const QString& a) const;
  void Faz(const QString& a) { acoes.push_back(a); }
};

namespace regras {

// Exact membership in a list written "01, 03, 05".
bool Em(const QString& forma, const char* lista);
// The looser test of the four banks with lookup choosers: the code occurs in the list's text (an
// empty code is in no list).
bool Contido(const QString& forma, const char* lista);

// One sub-tab control of a bank tab and its pages, in order.
struct ControleAbas {
  int banco;
  bool cnab240;             // for bank 237: the CNAB 240 tab (else Pagfor)
  const char* tab;          // the bank tab
  const char* caption;
  const char* controle;     // the sub-tab page control
  std::vector<std::pair<const char*, const char*>> paginas;   // name, caption
};
const std::vector<ControleAbas>& Abas();
// The bank tab for a paying bank and layout, or nullptr ("CNAB 240" exactly picks Bradesco's CNAB 240 tab).
const ControleAbas* AbaDoBanco(int banco, const QString& leiaute);

// Opens one page of a sub-tab control: the control shown, that page the only visible one and active.
void AbreSubAba(EstadoModalidade& e, const QString& controle, const QString& pagina);

// The bank tab of the row (MostraTabBanco): each bank tab visible exactly for its bank (and layout),
// the rule pairs' scratch form cleared, the view lists reopened for the four banks ("AbreListasBanco"),
// then the field rules.
void MostraTabBanco(EstadoModalidade& e);
// The field rules (ConfiguraFormaLancamento).
void ConfiguraFormaLancamento(EstadoModalidade& e);
// The rule pairs of the four banks with lookup choosers.
void RegrasModalidadeBanrisul(EstadoModalidade& e);
void LimpaCamposModalidadeBanrisul(EstadoModalidade& e);
void RegrasModalidadeSafra(EstadoModalidade& e);
void LimpaCamposModalidadeSafra(EstadoModalidade& e);
void RegrasModalidadeSofisa(EstadoModalidade& e);
void LimpaCamposModalidadeSofisa(EstadoModalidade& e);
void RegrasModalidadeSicoob(EstadoModalidade& e);
void LimpaCamposModalidadeSicoob(EstadoModalidade& e);
// Banrisul's key-type click: the account fields locked for a key type "01" to "04".
void TipoChaveBanrisulClick(EstadoModalidade& e);

// The sub-tab of the Bradesco Pagfor and HSBC tabs by the payment form when the window shows.
void SubAbaAoMostrar(EstadoModalidade& e);
// The same tables for a Pagfor or HSBC row, whatever the tab's visibility (the choosers' own part).
void SubAbaPagfor(EstadoModalidade& e);
void SubAbaHSBC(EstadoModalidade& e);

}  // namespace regras
