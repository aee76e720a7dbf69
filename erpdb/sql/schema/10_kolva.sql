-- KOLVA: the ERP's base schema (session parameters, configuration, temporary key lists, error texts).

-- Session parameter rows: the host writes them in its own session before it hands the session over.
CREATE TABLE KOLVA.KOLVA_SESSION (
  NAME VARCHAR2(100) NOT NULL,
  C_VALUE VARCHAR2(4000),
  N_VALUE NUMBER
);

-- The installation's configuration: one row, read by column name.
CREATE TABLE KOLVA.CONFIG_KOLVA (
  ID_CONFIG NUMBER(10) NOT NULL,
  NOME_SISTEMA VARCHAR2(60),
  VERSAO_SISTEMA VARCHAR2(20),
  PLANO_CONTAS_UNIFICADO NUMBER(1) DEFAULT 0,
  UTILIZA_EMPRESA_LOCAL NUMBER(1) DEFAULT 0,
  UTILIZA_EMITENTE_TITULO NUMBER(1) DEFAULT 0,
  CONSTRAINT PK_CONFIG_KOLVA PRIMARY KEY (ID_CONFIG)
);

-- Temporary key lists: CHAVE is the list id; one of NUMERO, DATA, CARACTER holds each key.
CREATE TABLE KOLVA.CLAUSULA_IN (
  CHAVE NUMBER(10) NOT NULL,
  NUMERO NUMBER,
  DATA DATE,
  CARACTER VARCHAR2(4000)
);

-- User texts of named constraints, for kolva.pkg_erro.mensagem_erro.
CREATE TABLE KOLVA.MENSAGEM_ERRO (
  NOME_CONSTRAINT VARCHAR2(61) NOT NULL,
  MENSAGEM VARCHAR2(4000) NOT NULL,
  CONSTRAINT PK_MENSAGEM_ERRO PRIMARY KEY (NOME_CONSTRAINT)
);
