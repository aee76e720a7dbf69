-- Columns the titles receivable windows read: the cooperative code of the configuration, the cost
-- object obligation of a company's financial parameters, and the amount and creation date of a
-- supplier advance that titles receivable refund.
ALTER TABLE KOLVA.CONFIG_KOLVA ADD (CODIGO_COOPERATIVA NUMBER(10) DEFAULT 0);
ALTER TABLE KOLVA_FIN.PARAMETROS ADD (OBRIGATORIO_OBJETO_CUSTO NUMBER(1) DEFAULT 0);
ALTER TABLE KOLVA_FIN.ADIANTAMENTO_FORNECEDOR ADD (VALOR_ADIANTAMENTO NUMBER(15,2), DATA_CRIACAO DATE);
-- The conversion rate of an exchange-contract movement into the national currency.
ALTER TABLE KOLVA_FIN.MOVIMENTO_CONTRATO_CAMBIO ADD (TAXA_CONVERSAO NUMBER(15,6));
-- A title payable brought over from the old system: its record number there and the integration date.
ALTER TABLE KOLVA_FIN.TITULO_PAGAR ADD (NUMERO_RECNO_DATAFLEX NUMBER(10), DATA_INTEGRACAO DATE);
